# fp_warnings: the project's warning set, linked by every target of its own. Warnings are errors
# unless FP_WERROR is off.
option(FP_WERROR "Treat compiler warnings as errors" ON)

add_library(fp_warnings INTERFACE)
target_compile_options(fp_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnull-dereference
  $<$<BOOL:${FP_WERROR}>:-Werror>)
