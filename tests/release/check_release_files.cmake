# The files every release carries agree with the one source of the version,
# VERSION: CITATION.cff gives it with the date of its changelog entry, the
# changelog's newest release is it, LICENSE is MIT with its copyright holder.
# Run as  cmake -DROOT=<source tree> -P check_release_files.cmake
file(STRINGS "${ROOT}/VERSION" version LIMIT_COUNT 1)
if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "VERSION holds \"${version}\", not major.minor.patch")
endif()
string(REPLACE "." "\\." version_pattern "${version}")

file(READ "${ROOT}/CHANGELOG.md" changelog)
string(REGEX MATCH "\n## \\[([0-9][^]]*)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])" newest "${changelog}")
if(NOT newest)
  message(FATAL_ERROR "CHANGELOG.md: no release heading \"## [x.y.z] - yyyy-mm-dd\"")
endif()
set(changelog_version "${CMAKE_MATCH_1}")
set(release_date "${CMAKE_MATCH_2}")
if(NOT changelog_version STREQUAL version)
  message(FATAL_ERROR "CHANGELOG.md: newest release is ${changelog_version}, VERSION says ${version}")
endif()
if(NOT changelog MATCHES "\n## \\[Unreleased\\]")
  message(FATAL_ERROR "CHANGELOG.md: no [Unreleased] section")
endif()

file(READ "${ROOT}/CITATION.cff" citation)
foreach(key IN ITEMS "cff-version: 1\\.2\\.0" "message: " "title: " "abstract: " "authors:" "license: MIT"
                     "version: ${version_pattern}\n" "date-released: ${release_date}\n"
                     "name: \"the beamstep authors\"")
  if(NOT citation MATCHES "(^|\n)[ -]*${key}")
    message(FATAL_ERROR "CITATION.cff: no line matching \"${key}\" (VERSION ${version}, changelog date ${release_date})")
  endif()
endforeach()

file(READ "${ROOT}/LICENSE" license)
if(NOT license MATCHES "^MIT License" OR NOT license MATCHES "Copyright \\(c\\) [0-9]+ the beamstep authors")
  message(FATAL_ERROR "LICENSE: not the MIT license of the beamstep authors")
endif()
message(STATUS "release files agree on version ${version} of ${release_date}")
