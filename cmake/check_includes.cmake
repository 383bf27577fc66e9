# Fails when two source files include each other, in one folder or across
# folders.
#
#   cmake -DSOURCE_DIR=<src> -P check_includes.cmake
#
# A .cpp and the .h of the same name are one file here: the header says what
# the source does, so a.cpp including b.h while b.cpp includes a.h is as much
# a knot as two headers including each other. Two files so knotted cannot be
# understood, tested or moved one without the other: the piece they share
# belongs to one of them (or to a third file below both), so that the two
# stand in a line.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_includes: SOURCE_DIR is required")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(SORT sources)
set(units "")
foreach(source IN LISTS sources)
  string(REGEX REPLACE "\\.(cpp|h)$" "" unit "${source}")
  get_filename_component(folder "${source}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    # Named from src/, or beside the file; anything else is not ours.
    if(EXISTS "${SOURCE_DIR}/${header}")
      set(found "${header}")
    elseif(NOT folder STREQUAL "" AND EXISTS "${SOURCE_DIR}/${folder}/${header}")
      set(found "${folder}/${header}")
    else()
      continue()
    endif()
    string(REGEX REPLACE "\\.(cpp|h)$" "" other "${found}")
    if(other STREQUAL unit)
      continue()
    endif()
    list(APPEND units "${unit}")
    list(APPEND reaches_${unit} "${other}")
    # Which file of the unit includes it, and by which name, for the message.
    set(how_${unit}_${other} "${source} includes \"${header}\"")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES units)

set(checked 0)
foreach(unit IN LISTS units)
  list(REMOVE_DUPLICATES reaches_${unit})
  foreach(other IN LISTS reaches_${unit})
    math(EXPR checked "${checked} + 1")
    # Each knot is told once, from the side whose name sorts first.
    if(NOT unit STRLESS other)
      continue()
    endif()
    if(other IN_LIST units AND unit IN_LIST reaches_${other})
      message(SEND_ERROR "${how_${unit}_${other}} and ${how_${other}_${unit}}: the two include each other")
      set(failed TRUE)
    endif()
  endforeach()
endforeach()

if(failed)
  message(FATAL_ERROR "Two files must not include each other: move what they share so that one includes the other only")
endif()
message(STATUS "${checked} includes between files, none of them both ways")
