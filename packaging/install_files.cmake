# Run by `cmake --install`: the sample files, and a launcher and an icon for each program; for a
# system install also a command for each program, its manual pages in English and Russian, and
# the package's changelog.
# Given: FP_SYSTEM_INSTALL, FP_PROGRAMS, FP_SAMPLES, FP_PROGRAM_DIR, FP_SAMPLE_DIR and FP_DOC_DIR
# (folders under the prefix), FP_SOURCE_DIR, FP_WORK_DIR, FP_VERSION, FP_RELEASE_DATE.

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
get_filename_component(folder "${prefix}/${FP_PROGRAM_DIR}" ABSOLUTE)
get_filename_component(samples "${prefix}/${FP_SAMPLE_DIR}" ABSOLUTE)

# A sample that is already in the folder may hold a user's changes: it stays as it is.
foreach(name IN LISTS FP_SAMPLES)
  if(EXISTS "$ENV{DESTDIR}${samples}/${name}")
    message(STATUS "Kept: $ENV{DESTDIR}${samples}/${name}")
  else()
    file(INSTALL "${FP_SOURCE_DIR}/samples/${name}" DESTINATION "${samples}")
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

# A file of the work folder compressed beside it, by gzip -9n: no name or time stored, so that the
# same text makes the same file.
function(fp_install_compressed source destination)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${source}.gz" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${source}")
  endif()
  file(INSTALL "${source}.gz" DESTINATION "${destination}")
endfunction()

set(applications "${prefix}/share/applications")
set(icons "${prefix}/share/icons/hicolor/scalable/apps")

set(launchers)
foreach(program IN LISTS FP_PROGRAMS)
  if(FP_SYSTEM_INSTALL)
    # The command in the prefix's bin, which is on the PATH.
    set(FP_EXEC "${program}")
    set(FP_ICON "fileprograms-${program}")
    set(FP_PATH_LINE "")
  else()
    # A folder of its own: the program and the icon by their paths, and the folder as the
    # current directory.
    fp_exec_value("${folder}/${program}" FP_EXEC)
    string(REPLACE "\\" "\\\\" FP_ICON "${icons}/fileprograms-${program}.svg")
    string(REPLACE "\\" "\\\\" FP_PATH_LINE "Path=${folder}\n")
  endif()
  set(launcher "${FP_WORK_DIR}/fileprograms-${program}.desktop")
  configure_file("${FP_SOURCE_DIR}/packaging/applications/fileprograms-${program}.desktop.in"
    "${launcher}" @ONLY)
  list(APPEND launchers "${launcher}")
endforeach()
file(INSTALL ${launchers} DESTINATION "${applications}")
file(GLOB icon_files "${FP_SOURCE_DIR}/packaging/icons/*.svg")
file(INSTALL ${icon_files} DESTINATION "${icons}")

if(FP_SYSTEM_INSTALL)
  # Each command a relative link to its program: the runtime finds the program's folder through
  # the link, and the tree can be unpacked under any root.
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${prefix}/bin")
  file(RELATIVE_PATH to_programs "${prefix}/bin" "${folder}")
  foreach(program IN LISTS FP_PROGRAMS)
    message(STATUS "Installing: $ENV{DESTDIR}${prefix}/bin/${program}")
    file(CREATE_LINK "${to_programs}/${program}" "$ENV{DESTDIR}${prefix}/bin/${program}" SYMBOLIC)
  endforeach()
  # The English page, plain ASCII, reads in any locale; the Russian one where the locale is
  # Russian, as man looks for translations. Both dated by the release.
  foreach(language IN ITEMS "" ru/)
    foreach(program IN LISTS FP_PROGRAMS)
      set(page "${FP_WORK_DIR}/man/${language}${program}.1")
      configure_file("${FP_SOURCE_DIR}/packaging/man/${language}${program}.1.in" "${page}" @ONLY)
      fp_install_compressed("${page}" "${prefix}/share/man/${language}man1")
    endforeach()
  endforeach()
  file(COPY_FILE "${FP_SOURCE_DIR}/packaging/deb/changelog" "${FP_WORK_DIR}/changelog.Debian")
  fp_install_compressed("${FP_WORK_DIR}/changelog.Debian" "${prefix}/${FP_DOC_DIR}")
endif()
