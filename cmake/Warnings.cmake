# fp_warnings: the project's warning set, linked by every target of its own. Warnings are errors
# unless FP_WERROR is off. The last four are g++'s own; clang, which builds the fuzz targets, has
# none of them.
option(FP_WERROR "Treat compiler warnings as errors" ON)

add_library(fp_warnings INTERFACE)
target_compile_options(fp_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnull-dereference -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wformat=2
  -Wimplicit-fallthrough
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wduplicated-branches -Wlogical-op -Wuseless-cast>
  $<$<BOOL:${FP_WERROR}>:-Werror>)
