# FP_PROGRAMS: the eight programs, from programs.txt. Each NAME is an executable whose window,
# Form1, lives in the library NAME_form.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/programs.txt FP_PROGRAMS REGEX "^[a-z]")

# fp_add_library(NAME SOURCES... [LINKS LIBRARIES...]): a static library of the project. Its
# folder is included by name from the folder above it, so a program's form is
# "recordbook/form1.h" and the student record "students/student.h".
function(fp_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS")
  add_library(${name} STATIC ${arg_UNPARSED_ARGUMENTS})
  get_filename_component(root ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE fp_warnings)
endfunction()

# fp_add_program(NAME SOURCES... LINKS LIBRARIES...): the library NAME_form of the window's
# SOURCES, and the executable NAME, a few lines of main.cpp in the current folder, linked with it
# so that tests can drive the same form.
function(fp_add_program name)
  fp_add_library(${name}_form ${ARGN})
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_form fp_warnings)
endfunction()

# fp_add_tests(NAME SOURCES...): one GoogleTest executable run through CTest, headless.
function(fp_add_tests name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE rt_testing fp_warnings)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
  # The suites whose outcome depends on permissions, once more as the user nobody.
  gtest_discover_tests(${name}
    TEST_FILTER "*Permissions.*"
    TEST_PREFIX "nobody."
    EXTRA_ARGS --as-nobody
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
