# Copies each of FILES from SOURCE_DIR into DESTINATION unless a file of that name is already
# there: a user's own file, or one a program has changed, is never overwritten.
file(MAKE_DIRECTORY "${DESTINATION}")
foreach(name IN LISTS FILES)
  if(NOT EXISTS "${DESTINATION}/${name}")
    file(COPY_FILE "${SOURCE_DIR}/${name}" "${DESTINATION}/${name}")
  endif()
endforeach()
