# fp_add_program(NAME FORM_LIBRARY): the executable NAME, a few lines of main.cpp in the current
# folder, linked with the library that holds its Form1 so that tests can drive the same form.
function(fp_add_program name form_library)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${form_library})
  install(TARGETS ${name} RUNTIME DESTINATION .)
endfunction()

# fp_add_tests(NAME SOURCES...): one GoogleTest executable run through CTest, headless.
function(fp_add_tests name)
  if(NOT FP_TESTS)
    return()
  endif()
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE rt_testing)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
