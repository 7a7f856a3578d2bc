# Floating-point flags for every piece of code that computes field values.
# The grouping of each sum and product is part of the results, so the compiler
# may neither fuse a multiply and an add (FMA) nor reorder arithmetic.
add_library(beamstep_arithmetic INTERFACE)
if(MSVC)
  # /fp:precise stopped contracting in Visual Studio 2022 17.0 (MSVC 19.30);
  # older compilers contract under it and need /fp:strict.
  if(MSVC_VERSION LESS 1930)
    target_compile_options(beamstep_arithmetic INTERFACE /fp:strict)
  else()
    target_compile_options(beamstep_arithmetic INTERFACE /fp:precise)
  endif()
else()
  target_compile_options(beamstep_arithmetic INTERFACE -ffp-contract=off -fno-fast-math)
endif()

# Warnings for our own targets; BEAMSTEP_WERROR turns them into errors (CI).
add_library(beamstep_warnings INTERFACE)
if(MSVC)
  target_compile_options(beamstep_warnings INTERFACE /W4 $<$<BOOL:${BEAMSTEP_WERROR}>:/WX>)
else()
  target_compile_options(beamstep_warnings INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${BEAMSTEP_WERROR}>:-Werror>)
endif()
