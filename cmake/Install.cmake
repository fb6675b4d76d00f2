# Installing and packaging. The eight programs go into one folder, their shared program
# directory; beside them go the sample files, a README, and a launcher, an icon and the AppStream
# metadata.
#   cmake --install build --prefix DIR   a folder of programs that keeps its files itself: the
#                                        programs, the samples, the README and the LICENSE in
#                                        DIR, the launchers, icons and metadata in DIR/share
#   -DFP_SYSTEM_INSTALL=ON               for all users, laid out under the prefix (/usr) as
#                                        Debian lays out a package: each user's files in a folder
#                                        of their own; packaging/package.sh makes the .deb of it
option(FP_SYSTEM_INSTALL "Install for all users: each user's files in a folder of their own" OFF)

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  if(FP_SYSTEM_INSTALL)
    set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Where to install" FORCE)
  else()
    set(CMAKE_INSTALL_PREFIX ${CMAKE_BINARY_DIR}/fileprograms CACHE PATH "The programs' folder"
      FORCE)
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Release.cmake)
include(${PROJECT_SOURCE_DIR}/packaging/metainfo/Metainfo.cmake)

# Folders under the prefix.
if(FP_SYSTEM_INSTALL)
  set(program_dir lib/fileprograms)
  set(sample_dir share/fileprograms)
  set(doc_dir share/doc/fileprograms)
else()
  set(program_dir .)
  set(sample_dir .)
  set(doc_dir .)
endif()

install(TARGETS ${FP_PROGRAMS} RUNTIME DESTINATION ${program_dir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README DESTINATION ${doc_dir})
install(FILES ${FP_METAINFO} DESTINATION share/metainfo)
if(FP_SYSTEM_INSTALL)
  # Tells the runtime to give each user a folder of their own, seeded with the samples it names
  # by their paths from the programs.
  set(sample_paths "")
  foreach(name IN LISTS FP_SAMPLES)
    file(RELATIVE_PATH path /${program_dir} /${sample_dir}/${name})
    string(APPEND sample_paths "${path}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/installed "${sample_paths}")
  install(FILES ${CMAKE_BINARY_DIR}/installed DESTINATION ${program_dir})

  # The licence in the machine-readable form Debian reads: paragraphs of lines indented by one
  # space, with "." for an empty line.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" license "${license}")
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " FP_LICENSE_TEXT " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/copyright.in
    ${CMAKE_BINARY_DIR}/deb/copyright @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/deb/copyright DESTINATION ${doc_dir})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
endif()
install(CODE "
  set(FP_SYSTEM_INSTALL ${FP_SYSTEM_INSTALL})
  set(FP_PROGRAMS \"${FP_PROGRAMS}\")
  set(FP_SAMPLES \"${FP_SAMPLES}\")
  set(FP_PROGRAM_DIR ${program_dir})
  set(FP_SAMPLE_DIR ${sample_dir})
  set(FP_DOC_DIR ${doc_dir})
  set(FP_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(FP_WORK_DIR \"${CMAKE_BINARY_DIR}/install\")
  set(FP_VERSION ${PROJECT_VERSION})
  set(FP_RELEASE_DATE ${FP_RELEASE_DATE})
  include(\"${PROJECT_SOURCE_DIR}/packaging/install_files.cmake\")
")

if(FP_SYSTEM_INSTALL)
  set(CPACK_PACKAGE_NAME fileprograms)
  set(CPACK_PACKAGE_VENDOR "fileprograms team")
  set(CPACK_PACKAGE_CONTACT "${FP_MAINTAINER}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Eight small programs that keep a register of students and texts in files")
  file(READ ${PROJECT_SOURCE_DIR}/packaging/deb/description CPACK_PACKAGE_DESCRIPTION)
  set(CPACK_GENERATOR TGZ DEB)
  # The archive holds the same tree as the .deb, to unpack at /.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${FP_DEB_REVISION})
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FP_HOMEPAGE})
  # The windows' font, so that Cyrillic shows, and the Wayland plugin, so that the windows are
  # native on a Wayland desktop; dpkg-shlibdeps adds the libraries the programs link. Qt's own
  # Russian texts are only recommended: without them its menus are English, nothing fails.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-wayland")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The upgrade from the package that held /opt puts /opt back (packaging/deb/postinst).
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/deb/postinst)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  include(CPack)
endif()

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging)
