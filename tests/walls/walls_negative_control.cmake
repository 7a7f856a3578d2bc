# The wall check must fail, and name each broken wall, on a small tree with
# one planted violation of every kind (a new subsystem folder included, to
# show that the subsystems come from the tree, not from a list).
# Run as  cmake -DCHECK=<check_walls.cmake> -DSCRATCH=<empty folder> -P walls_negative_control.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${SCRATCH}")
set(planted
  "core/kernels.h|#include \"absorption/absorption_paths.h\"|core/ includes absorption/absorption_paths.h, which lies outside core/"
  "core/seam.h|#include \"../gateway/binding.h\"|core/ includes ../gateway/binding.h, which lies outside core/"
  "absorption/absorption_paths.h|#include \"mex.h\"|absorption/absorption_paths.h: includes mex.h"
  "absorption/solver.cpp|#include \"gateway/binding.h\"|kernel subsystem absorption/ includes the gateway header gateway/binding.h"
  "diffraction/march.cpp|#include \"absorption/absorption_paths.h\"|kernel subsystem diffraction/ includes absorption/absorption_paths.h, a header of kernel subsystem absorption/"
  "relaxation/relaxation.cpp|#include <nonlinear/nonlinear_step.h>|kernel subsystem relaxation/ includes nonlinear/nonlinear_step.h, a header of kernel subsystem nonlinear/"
  "relaxation/host.cpp|#include \"tests/host/host.h\"|kernel subsystem relaxation/ includes tests/host/host.h, which lies on the host side"
  "bench/timing.cpp|#include <mex.h>|bench/timing.cpp: includes mex.h")
# The files the planted ones name, and what is allowed, so that only the planted lines offend.
file(WRITE "${SCRATCH}/nonlinear/nonlinear_step.h" "#include \"core/work_memory.h\"\n#include <cstddef>\n")
file(WRITE "${SCRATCH}/gateway/binding.h" "#include \"mex.h\"\n#include \"core/kernels.h\"\n#include \"nonlinear/nonlinear_step.h\"\n")
file(WRITE "${SCRATCH}/modules/Mullrok.cpp" "#include \"gateway/binding.h\"\n#include \"mex.h\"\n")
file(WRITE "${SCRATCH}/tests/host/host.h" "#include \"tests/host/mex.h\"\n#include \"absorption/absorption_paths.h\"\n")
file(WRITE "${SCRATCH}/core/work_memory.h" "#include \"core/simd.h\"\n#include <new>\n")
set(expected "")
foreach(entry IN LISTS planted)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 path)
  list(GET parts 1 line)
  list(GET parts 2 message)
  file(APPEND "${SCRATCH}/${path}" "${line}\n")
  list(APPEND expected "${message}")
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${SCRATCH} -P "${CHECK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the wall check passed a tree with planted violations:\n${output}")
endif()
list(LENGTH expected expected_count)
if(NOT output MATCHES "${expected_count} wall\\(s\\) broken")
  message(FATAL_ERROR "the wall check should report ${expected_count} broken walls, but said:\n${output}")
endif()
foreach(message IN LISTS expected)
  string(FIND "${output}" "${message}" found)
  if(found LESS 0)
    message(FATAL_ERROR "the wall check did not report \"${message}\"; it said:\n${output}")
  endif()
endforeach()
message(STATUS "the wall check refused all ${expected_count} planted violations")
