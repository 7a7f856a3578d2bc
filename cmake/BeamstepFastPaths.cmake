# The AVX2 lanes solver is compiled for AVX2 by target attributes in the code,
# so no flag is needed for it. One exception: 64-bit Windows only promises a
# 16-byte-aligned stack, and GCC there may still spill 32-byte registers with
# aligned moves; the assembler option turns those into unaligned moves, which
# cost the same on aligned data.
if(MINGW AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag("-Wa,-muse-unaligned-vector-move" BEAMSTEP_HAVE_UNALIGNED_VECTOR_MOVE)
  if(BEAMSTEP_HAVE_UNALIGNED_VECTOR_MOVE)
    target_compile_options(beamstep_kernels PRIVATE -Wa,-muse-unaligned-vector-move)
  endif()
endif()
