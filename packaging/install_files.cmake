# Run by `cmake --install`: the sample files, and a launcher and an icon for each program.
# Given: FP_SYSTEM_INSTALL, FP_PROGRAMS, FP_SAMPLES, FP_SAMPLES_DIR, FP_PACKAGING_DIR, FP_WORK_DIR.

get_filename_component(folder "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)

# A sample that is already in the folder may hold a user's changes: it stays as it is.
foreach(name IN LISTS FP_SAMPLES)
  if(EXISTS "$ENV{DESTDIR}${folder}/${name}")
    message(STATUS "Kept: $ENV{DESTDIR}${folder}/${name}")
  else()
    file(INSTALL "${FP_SAMPLES_DIR}/${name}" DESTINATION "${folder}")
  endif()
endforeach()

# A path as the Exec key of a launcher takes it: quoted where the shell would read it otherwise.
function(fp_exec_value path result)
  string(REPLACE "%" "%%" value "${path}")
  if(value MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

if(FP_SYSTEM_INSTALL)
  set(applications /usr/share/applications)
  set(icons /usr/share/icons/hicolor/scalable/apps)
else()
  set(applications "${folder}/share/applications")
  set(icons "${folder}/share/icons/hicolor/scalable/apps")
endif()

set(launchers)
foreach(program IN LISTS FP_PROGRAMS)
  fp_exec_value("${folder}/${program}" FP_EXEC)
  if(FP_SYSTEM_INSTALL)
    set(FP_ICON "fileprograms-${program}")
    set(FP_PATH_LINE "")
  else()
    # A folder of its own: the icon by its path, and the folder as the current directory.
    string(REPLACE "\\" "\\\\" FP_ICON "${icons}/fileprograms-${program}.svg")
    string(REPLACE "\\" "\\\\" FP_PATH_LINE "Path=${folder}\n")
  endif()
  set(launcher "${FP_WORK_DIR}/fileprograms-${program}.desktop")
  configure_file("${FP_PACKAGING_DIR}/applications/fileprograms-${program}.desktop.in"
    "${launcher}" @ONLY)
  list(APPEND launchers "${launcher}")
endforeach()
file(INSTALL ${launchers} DESTINATION "${applications}")
file(GLOB icon_files "${FP_PACKAGING_DIR}/icons/*.svg")
file(INSTALL ${icon_files} DESTINATION "${icons}")
