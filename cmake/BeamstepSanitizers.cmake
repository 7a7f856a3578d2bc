# Sanitizer and fuzzing builds. Both apply to every target defined after this
# file is included, the kernels and the tests alike, so a fault is caught in
# whichever of them it happens.
#
#   -DBEAMSTEP_SANITIZE=address,undefined   AddressSanitizer + UndefinedBehaviorSanitizer
#   -DBEAMSTEP_SANITIZE=thread              ThreadSanitizer
#   -DBEAMSTEP_FUZZ=ON                      libFuzzer targets (clang only)
#
# Any undefined behaviour stops the program (-fno-sanitize-recover), so a test
# cannot pass while UBSan prints a report. Division by zero in floating point
# is not undefined behaviour here (IEEE arithmetic is part of the kernels'
# contract) and -fsanitize=undefined does not include it.
set(BEAMSTEP_SANITIZE "" CACHE STRING "Sanitizers for -fsanitize= (e.g. address,undefined or thread)")
option(BEAMSTEP_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(BEAMSTEP_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "BEAMSTEP_SANITIZE needs clang or gcc")
  endif()
  add_compile_options(-fsanitize=${BEAMSTEP_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${BEAMSTEP_SANITIZE})
endif()

if(BEAMSTEP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BEAMSTEP_FUZZ needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage feedback for libFuzzer from all our code; the fuzz targets
  # themselves link with -fsanitize=fuzzer, which brings libFuzzer's main.
  # Comparison tracing stays off in the kernels, whose hot loops compare
  # only against the sizes: it would cost three quarters of the run time.
  # The fuzz targets turn it back on for their own code (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp)
endif()
