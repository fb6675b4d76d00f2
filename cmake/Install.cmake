# Installing and packaging. The eight programs go into one folder, their shared program
# directory, with the sample files, a README, and a launcher and an icon for each program.
#   cmake --install build --prefix DIR   a folder of programs that keeps its files itself
#   -DFP_SYSTEM_INSTALL=ON               programs for all users in /opt/fileprograms, launchers in
#                                        /usr/share, each user's files in a folder of their own;
#                                        packaging/package.sh makes the .tar.gz and .deb of it
option(FP_SYSTEM_INSTALL "Install for all users: each user's files in a folder of their own" OFF)

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  if(FP_SYSTEM_INSTALL)
    set(CMAKE_INSTALL_PREFIX /opt/fileprograms CACHE PATH "The programs' folder" FORCE)
  else()
    set(CMAKE_INSTALL_PREFIX ${CMAKE_BINARY_DIR}/fileprograms CACHE PATH "The programs' folder"
      FORCE)
  endif()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/README DESTINATION .)
if(FP_SYSTEM_INSTALL)
  # Tells the runtime to give each user a folder of their own, seeded with the samples it lists.
  string(REPLACE ";" "\n" sample_lines "${FP_SAMPLES}")
  file(WRITE ${CMAKE_BINARY_DIR}/installed "${sample_lines}\n")
  install(FILES ${CMAKE_BINARY_DIR}/installed DESTINATION .)
endif()
install(CODE "
  set(FP_SYSTEM_INSTALL ${FP_SYSTEM_INSTALL})
  set(FP_PROGRAMS \"${FP_PROGRAMS}\")
  set(FP_SAMPLES \"${FP_SAMPLES}\")
  set(FP_SAMPLES_DIR \"${PROJECT_SOURCE_DIR}/samples\")
  set(FP_PACKAGING_DIR \"${PROJECT_SOURCE_DIR}/packaging\")
  set(FP_WORK_DIR \"${CMAKE_BINARY_DIR}/launchers\")
  include(\"${PROJECT_SOURCE_DIR}/packaging/install_files.cmake\")
")

if(FP_SYSTEM_INSTALL)
  set(CPACK_PACKAGE_NAME fileprograms)
  set(CPACK_PACKAGE_VENDOR "fileprograms")
  set(CPACK_PACKAGE_CONTACT "fileprograms <fileprograms@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Eight small programs that keep a register of students and texts in files")
  set(CPACK_PACKAGE_DESCRIPTION
    "A record book, three roster programs, a help text editor, a space squeezer and two\
 statement demos, with Russian windows and data files in Windows-1251.")
  set(CPACK_GENERATOR TGZ DEB)
  # The archive holds the same tree as the .deb, to unpack at /.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # The launchers and icons lie outside the programs' folder.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  # The windows' font, so that Cyrillic shows, and the libraries the programs link (package.sh
  # names these itself, where CPack would need the file utility).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  include(CPack)
endif()

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging)
