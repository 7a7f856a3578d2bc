# The walls between the folders, from the #include lines of every C++ file:
#   - core/ includes nothing of ours from outside core/;
#   - a kernel subsystem includes only core/ and itself: no mex.h, no gateway
#     header, no header of another subsystem, nothing of the host side;
#   - only gateway/, modules/ and tests/host/ include mex.h;
#   - the kernel library (add_library(beamstep_kernels ...)) is compiled from
#     core/ and the kernel subsystems only.
# A kernel subsystem is every top-level folder with C++ files that is not one
# of the host-side or tooling folders below, so a new folder is walled in as
# soon as it exists; the registry's subsystems must be such folders too.
# Run as  cmake -DROOT=<source tree> -P check_walls.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_walls.cmake")
endif()

# The folders that face the host or hold tooling; everything else with C++ in it is a kernel subsystem.
set(host_side_folders gateway modules tests bench fuzz)
set(cxx_patterns *.h *.hh *.hpp *.c *.cc *.cpp *.cxx *.inc)

file(GLOB top_entries RELATIVE "${ROOT}" "${ROOT}/*")
set(our_folders "")
set(subsystems "")
foreach(entry IN LISTS top_entries)
  if(NOT IS_DIRECTORY "${ROOT}/${entry}" OR entry MATCHES "^(\\.|build)")
    continue()
  endif()
  list(APPEND our_folders "${entry}")
  set(globs "")
  foreach(pattern IN LISTS cxx_patterns)
    list(APPEND globs "${ROOT}/${entry}/${pattern}")
  endforeach()
  file(GLOB_RECURSE sources ${globs})
  if(sources AND NOT entry STREQUAL "core" AND NOT entry IN_LIST host_side_folders)
    list(APPEND subsystems "${entry}")
  endif()
endforeach()

set(violations "")
macro(violation text)
  list(APPEND violations "${text}")
endmacro()

# The registry's subsystems (where the tree has one) must be walled folders.
if(EXISTS "${ROOT}/modules/registry.txt")
  file(STRINGS "${ROOT}/modules/registry.txt" rows REGEX "^[A-Za-z]")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "[ \t]+" ";" cells "${row}")
    list(GET cells 1 subsystem)
    if(NOT subsystem IN_LIST subsystems)
      list(GET cells 0 module)
      violation("modules/registry.txt: ${module}'s subsystem ${subsystem}/ is not a kernel subsystem folder of C++ files")
    endif()
  endforeach()
endif()

# The folder a path of ours lies in ("" for a path that is not ours).
function(top_folder path out)
  string(REGEX MATCH "^[^/]+" first "${path}")
  if(first IN_LIST our_folders AND path MATCHES "/")
    set(${out} "${first}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(all_globs "")
foreach(folder IN LISTS our_folders)
  foreach(pattern IN LISTS cxx_patterns)
    list(APPEND all_globs "${ROOT}/${folder}/${pattern}")
  endforeach()
endforeach()
file(GLOB_RECURSE files RELATIVE "${ROOT}" ${all_globs})
list(SORT files)

foreach(file IN LISTS files)
  top_folder("${file}" own)
  get_filename_component(own_dir "${file}" DIRECTORY)
  file(STRINGS "${ROOT}/${file}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS include_lines)
    string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" ignored "${line}")
    set(named "${CMAKE_MATCH_1}")
    # A quoted name is looked up beside the file first, then from the root, as our builds do (-I<root>).
    if(line MATCHES "\"" AND EXISTS "${ROOT}/${own_dir}/${named}")
      cmake_path(SET resolved NORMALIZE "${own_dir}/${named}")
    else()
      cmake_path(SET resolved NORMALIZE "${named}")
    endif()
    top_folder("${resolved}" target)
    get_filename_component(named_file "${named}" NAME)

    if(named_file STREQUAL "mex.h" AND NOT own STREQUAL "gateway" AND NOT own STREQUAL "modules"
       AND NOT file MATCHES "^tests/host/")
      violation("${file}: includes ${named}, but only gateway/, modules/ and tests/host/ may include mex.h")
    endif()
    if(own STREQUAL "core")
      if(target AND NOT target STREQUAL "core")
        violation("${file}: core/ includes ${named}, which lies outside core/")
      endif()
    elseif(own IN_LIST subsystems)
      if(target STREQUAL "gateway")
        violation("${file}: kernel subsystem ${own}/ includes the gateway header ${named}")
      elseif(target IN_LIST subsystems AND NOT target STREQUAL own)
        violation("${file}: kernel subsystem ${own}/ includes ${named}, a header of kernel subsystem ${target}/")
      elseif(target AND NOT target STREQUAL "core" AND NOT target STREQUAL own)
        violation("${file}: kernel subsystem ${own}/ includes ${named}, which lies on the host side (${target}/)")
      endif()
    endif()
  endforeach()
endforeach()

# What the kernel library is compiled from.
if(EXISTS "${ROOT}/CMakeLists.txt")
  file(READ "${ROOT}/CMakeLists.txt" lists)
  string(REGEX MATCH "add_library\\(beamstep_kernels STATIC[^)]*\\)" kernel_library "${lists}")
  string(REGEX MATCHALL "[A-Za-z0-9_./]+\\.cpp" kernel_sources "${kernel_library}")
  foreach(source IN LISTS kernel_sources)
    top_folder("${source}" folder)
    if(NOT folder STREQUAL "core" AND NOT folder IN_LIST subsystems)
      violation("CMakeLists.txt: the kernel library compiles ${source}, which is not in core/ or a kernel subsystem")
    endif()
  endforeach()
endif()

list(LENGTH files file_count)
if(violations)
  list(LENGTH violations violation_count)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${violation_count} wall(s) broken:\n  ${text}")
endif()
list(JOIN subsystems ", " subsystem_text)
message(STATUS "walls kept: ${file_count} C++ files; kernel subsystems: ${subsystem_text}")
