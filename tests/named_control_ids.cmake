# Fails when a control id is spelt as a bare number where controls are made or found:
#   cmake -DROOT=dir -DDIRS=gui,core/config -DTABLE=control_ids.txt -P named_control_ids.cmake
# In the C++ files under ROOT/DIRS it reports
#   - a number outside comments that is an id of the control table, except the ids that are also
#     common quantities (1, 128, 1000, 1024 — an OK button, a colour, a second, a screen width);
#   - a number as the last argument of WithId, ControlName or FindControl, whatever its value;
#   - an objectName spelt out, "id" followed by digits.

cmake_policy(VERSION 3.25)

foreach(var ROOT DIRS TABLE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "named_control_ids: ${var} is not set")
  endif()
endforeach()

set(common_quantities 1 128 1000 1024)
file(STRINGS ${TABLE} entries REGEX "^[1-9][0-9]*[ \t]")
set(ids "")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "^[0-9]+" id "${entry}")
  if(NOT id IN_LIST common_quantities)
    list(APPEND ids ${id})
  endif()
endforeach()

set(faults 0)
macro(report path line what)
  file(RELATIVE_PATH shown ${ROOT} ${path})
  message(STATUS "${shown}:${line}: ${what}")
  math(EXPR faults "${faults} + 1")
endmacro()

# The line of `offset` in `text`.
function(line_of text offset out)
  string(SUBSTRING "${text}" 0 ${offset} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks count)
  math(EXPR line "${count} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

# The text of the argument list that opens at `offset` (just after its "("), up to its ")".
function(arguments_at text offset out)
  string(LENGTH "${text}" length)
  set(depth 1)
  set(position ${offset})
  while(depth GREATER 0 AND position LESS length)
    string(SUBSTRING "${text}" ${position} 1 c)
    if(c STREQUAL "(")
      math(EXPR depth "${depth} + 1")
    elseif(c STREQUAL ")")
      math(EXPR depth "${depth} - 1")
    endif()
    math(EXPR position "${position} + 1")
  endwhile()
  math(EXPR size "${position} - ${offset} - 1")
  string(SUBSTRING "${text}" ${offset} ${size} arguments)
  set(${out} "${arguments}" PARENT_SCOPE)
endfunction()

# A folder that is not there, or holds no source, would pass unread.
set(files "")
string(REPLACE "," ";" dirs "${DIRS}")
foreach(dir IN LISTS dirs)
  file(GLOB_RECURSE found ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h)
  if(NOT found)
    message(FATAL_ERROR "named_control_ids: no C++ source in ${ROOT}/${dir}")
  endif()
  list(APPEND files ${found})
endforeach()
list(SORT files)

foreach(file IN LISTS files)
  file(READ ${file} text)

  # Words and numbers without comments, and the line breaks between them to count lines by; a
  # string's quotes stay on its first and last word.
  string(REGEX REPLACE "//[^\n]*" "" code "${text}")
  string(REGEX REPLACE "[^A-Za-z0-9_.\"\n]+" ";" code "${code}")
  string(REPLACE "\n" ";\n;" code "${code}")
  set(line_number 1)
  foreach(token IN LISTS code)
    if(token STREQUAL "\n")
      math(EXPR line_number "${line_number} + 1")
    elseif(token MATCHES "^[0-9]+$" AND token IN_LIST ids)
      report(${file} ${line_number} "bare control id ${token}")
    elseif(token MATCHES "^\"id[0-9]+\"$")
      report(${file} ${line_number} "objectName spelt out: ${token}")
    endif()
  endforeach()

  # The last argument of each call that names a control, over as many lines as the call takes.
  foreach(call WithId ControlName FindControl)
    set(from 0)
    while(TRUE)
      string(SUBSTRING "${text}" ${from} -1 tail)
      string(REGEX MATCH "[^A-Za-z0-9_]${call}(<[^<>()]*>)?\\(" opening "${tail}")
      if(NOT opening)
        break()
      endif()
      string(FIND "${tail}" "${opening}" at)
      string(LENGTH "${opening}" opening_length)
      math(EXPR open "${from} + ${at} + ${opening_length}")
      arguments_at("${text}" ${open} arguments)
      string(REGEX REPLACE "^.*," "" last "${arguments}")
      string(STRIP "${last}" last)
      if(last MATCHES "^[0-9]+$")
        line_of("${text}" ${open} line_number)
        report(${file} ${line_number} "${call} given the bare id ${last}")
      endif()
      set(from ${open})
    endwhile()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} control id(s) spelt as numbers; name them in ${TABLE}")
endif()
