# The registry check must fail, and say why, on a copy of the tree's lists
# with one planted disagreement of each kind.
# Run as  cmake -DROOT=<source tree> -DCHECK=<check_module_lists.cmake> -DSCRATCH=<folder> -P registry_negative_control.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${SCRATCH}")
foreach(path IN ITEMS modules matlab march tests/octave fuzz cmake)
  file(COPY "${ROOT}/${path}" DESTINATION "${SCRATCH}/${path}/..")
endforeach()
foreach(folder IN ITEMS diffraction absorption nonlinear relaxation)
  file(MAKE_DIRECTORY "${SCRATCH}/${folder}")
endforeach()
# A sixth module with a row but no gateway and no help file, which Contents.m
# and the self-test's table do not list; a gateway with no row; a literal list.
file(APPEND "${SCRATCH}/modules/registry.txt"
     "Relaxrok  relaxation  relaxationImplicitStep  inPlace  rowCount,colCount,factorA,spacing,factorB,field  -  matlab/Relaxrok.m  0.5,1\n")
file(WRITE "${SCRATCH}/modules/Stray.cpp" "")
# The literal list names every in-place module of the tree's registry, whatever they are.
include("${ROOT}/cmake/BeamstepRegistry.cmake")
beamstep_read_registry("${ROOT}/modules/registry.txt")
set(literal "")
foreach(name IN LISTS BEAMSTEP_MODULES)
  if(BEAMSTEP_MODULE_${name}_FORM STREQUAL "inPlace")
    string(APPEND literal "'${name}', ")
  endif()
endforeach()
file(APPEND "${SCRATCH}/tests/octave/test_calling_forms.m" "modules = {${literal}'Relaxrok'};\n")
set(expected
  "Relaxrok: no gateway modules/Relaxrok.cpp"
  "Relaxrok: no help file matlab/Relaxrok.m"
  "Relaxrok: the example has 2 values for 3 real parameters"
  "modules/Stray.cpp: a gateway with no row"
  "matlab/Contents.m lists the sub-steps"
  "matlab/beamstep_selftest.m's table has"
  "tests/octave/test_calling_forms.m:")
execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${SCRATCH} -P "${CHECK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the registry check passed planted disagreements:\n${output}")
endif()
foreach(text IN LISTS expected)
  string(FIND "${output}" "${text}" found)
  if(found LESS 0)
    message(FATAL_ERROR "the registry check did not report \"${text}\"; it said:\n${output}")
  endif()
endforeach()
list(LENGTH expected count)
message(STATUS "the registry check refused all ${count} planted disagreements")
