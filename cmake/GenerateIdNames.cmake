# Writes a header of names from a table of numbered entries, the string table or the control table:
#   cmake -DTABLE=table.txt -DHEADER=names.h -DSTAMP=file -DNAMESPACE=qtm::ids -DTEXTS=ON
#         -DSOURCE=resources/strings/en.txt "-DSUMMARY=The names of ..." -P GenerateIdNames.cmake
# Each entry `<id> <Name>`, followed by `"<text>"` when TEXTS is on, becomes
# `inline constexpr int <Name> = <id>;` in NAMESPACE. A line that is neither blank, a comment nor
# such an entry, or a name or id given twice, stops the build. The header is rewritten only when the
# names change, so that editing a text recompiles nothing.

cmake_policy(VERSION 3.25)

foreach(var TABLE HEADER STAMP NAMESPACE TEXTS SOURCE SUMMARY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "GenerateIdNames: ${var} is not set")
  endif()
endforeach()

if(TEXTS)
  set(entry_pattern "^([1-9][0-9]*)[ \t]+(k[A-Z][A-Za-z0-9]*)[ \t]+\"(.*)\"[ \t]*$")
  set(entry_shape "`<id> <kName> \"<text>\"`")
else()
  set(entry_pattern "^([1-9][0-9]*)[ \t]+(k[A-Z][A-Za-z0-9]*)[ \t]*$")
  set(entry_shape "`<id> <kName>`")
endif()

# Lines are cut off one by one rather than turned into a list: a text's ';', '[' or ']' would
# split or join list elements.
file(READ ${TABLE} rest)
set(body "")
set(seen_ids "")
set(seen_names "")
set(line_number 0)
while(NOT rest STREQUAL "")
  string(FIND "${rest}" "\n" end)
  if(end EQUAL -1)
    set(line "${rest}")
    set(rest "")
  else()
    string(SUBSTRING "${rest}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" ${end} -1 rest)
  endif()
  math(EXPR line_number "${line_number} + 1")
  string(REGEX REPLACE "\r$" "" line "${line}")
  if(line MATCHES "^[ \t]*(#.*)?$")
    continue()
  endif()
  if(NOT line MATCHES "${entry_pattern}")
    message(FATAL_ERROR "${TABLE}:${line_number}: expected ${entry_shape}")
  endif()
  set(id ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  if(id IN_LIST seen_ids)
    message(FATAL_ERROR "${TABLE}:${line_number}: id ${id} given twice")
  endif()
  if(name IN_LIST seen_names)
    message(FATAL_ERROR "${TABLE}:${line_number}: name ${name} given twice")
  endif()
  list(APPEND seen_ids ${id})
  list(APPEND seen_names ${name})
  string(APPEND body "inline constexpr int ${name} = ${id};\n")
endwhile()

set(text "// Generated from ${SOURCE}; edit that table, not this file.
// ${SUMMARY}
#pragma once

namespace ${NAMESPACE} {

${body}
}  // namespace ${NAMESPACE}
")

set(old "")
if(EXISTS ${HEADER})
  file(READ ${HEADER} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${HEADER} "${text}")
endif()
file(TOUCH ${STAMP})
