# Turns a text file into a C++ source holding its lines as an array of string
# literals, so a test carries its data inside the executable and needs no
# file path at run time (which differs under qemu and Wine). Comment lines
# (starting with #) and empty lines are left out. Run as
#   cmake -DINPUT=<file>[|<file>...] -DOUTPUT=<source> -DNAME=<identifier> -P EmbedLines.cmake
# (several files, separated by |, give their lines one after another).
# The lines may hold letters, digits and spaces only, which need no escaping.
string(REPLACE "|" ";" inputs "${INPUT}")
set(lines "")
foreach(input IN LISTS inputs)
  file(STRINGS "${input}" input_lines REGEX "^[^#]")
  list(APPEND lines ${input_lines})
endforeach()
set(body "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[A-Za-z0-9 ]*$")
    message(FATAL_ERROR "${INPUT}: line with characters other than letters, digits and spaces: ${line}")
  endif()
  string(APPEND body "    \"${line}\",\n")
endforeach()
list(LENGTH lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "${INPUT}: no data lines")
endif()
file(WRITE "${OUTPUT}.new"
  "// Generated from ${INPUT} by cmake/EmbedLines.cmake.\n"
  "#include <cstddef>\n\n"
  "extern const char* const ${NAME}[];\n"
  "extern const std::size_t ${NAME}Count;\n\n"
  "const char* const ${NAME}[] = {\n${body}};\n"
  "const std::size_t ${NAME}Count = ${count};\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
