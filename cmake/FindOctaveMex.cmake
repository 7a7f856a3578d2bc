# Finds what building GNU Octave MEX modules needs, from Octave's own mkoctfile:
#   OctaveMex_FOUND, OctaveMex_INCLUDE_DIRS, OctaveMex_LIBRARIES,
#   OctaveMex_MKOCTFILE, OctaveMex_OCTAVE_CLI (for running tests; may be unset)
# and the imported target OctaveMex::OctaveMex.
find_program(OctaveMex_MKOCTFILE NAMES mkoctfile)
find_program(OctaveMex_OCTAVE_CLI NAMES octave-cli)

if(OctaveMex_MKOCTFILE)
  function(_octave_mex_query variable result)
    execute_process(COMMAND "${OctaveMex_MKOCTFILE}" -p ${variable}
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(${result} "${value}" PARENT_SCOPE)
  endfunction()

  _octave_mex_query(INCFLAGS _incflags)
  _octave_mex_query(LIBDIR _libdir)
  _octave_mex_query(OCTLIBDIR _octlibdir)

  separate_arguments(_incflags UNIX_COMMAND "${_incflags}")
  set(OctaveMex_INCLUDE_DIRS "")
  foreach(flag IN LISTS _incflags)
    if(flag MATCHES "^-I(.+)$")
      get_filename_component(dir "${CMAKE_MATCH_1}" REALPATH)
      list(APPEND OctaveMex_INCLUDE_DIRS "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES OctaveMex_INCLUDE_DIRS)

  find_library(OctaveMex_OCTINTERP_LIBRARY NAMES octinterp HINTS "${_libdir}" "${_octlibdir}" NO_DEFAULT_PATH)
  find_library(OctaveMex_OCTAVE_LIBRARY NAMES octave HINTS "${_libdir}" "${_octlibdir}" NO_DEFAULT_PATH)
  find_path(OctaveMex_MEX_HEADER_DIR mex.h HINTS ${OctaveMex_INCLUDE_DIRS} NO_DEFAULT_PATH)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OctaveMex
  REQUIRED_VARS OctaveMex_MKOCTFILE OctaveMex_MEX_HEADER_DIR OctaveMex_OCTINTERP_LIBRARY OctaveMex_OCTAVE_LIBRARY)

if(OctaveMex_FOUND AND NOT TARGET OctaveMex::OctaveMex)
  set(OctaveMex_LIBRARIES "${OctaveMex_OCTINTERP_LIBRARY}" "${OctaveMex_OCTAVE_LIBRARY}")
  add_library(OctaveMex::OctaveMex INTERFACE IMPORTED)
  # SYSTEM: the host's headers are not ours to keep warning-free.
  set_target_properties(OctaveMex::OctaveMex PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${OctaveMex_INCLUDE_DIRS}"
    INTERFACE_INCLUDE_DIRECTORIES "${OctaveMex_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "${OctaveMex_LIBRARIES}")
endif()
