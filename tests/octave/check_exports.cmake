# Fails unless every module given in MODULES exports exactly one symbol of
# its own, mexFunction. Run as: cmake -DNM=nm -DMODULES="a.mex;b.mex" -P check_exports.cmake
foreach(module IN LISTS MODULES)
  execute_process(COMMAND "${NM}" -D --defined-only "${module}"
                  OUTPUT_VARIABLE table RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${module}: ${errors}")
  endif()
  string(REGEX REPLACE "[^\n]* [A-Za-z] ([^\n]*)" "\\1" symbols "${table}")
  string(STRIP "${symbols}" symbols)
  string(REPLACE "\n" ";" symbols "${symbols}")
  if(NOT symbols STREQUAL "mexFunction")
    message(FATAL_ERROR "${module} exports [${symbols}], expected mexFunction only")
  endif()
  message(STATUS "${module}: exports mexFunction only")
endforeach()
