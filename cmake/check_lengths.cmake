# Fails when a source file under SOURCE_DIR is longer than LIMIT lines.
#
#   cmake -DSOURCE_DIR=<src> -DLIMIT=<lines> -P check_lengths.cmake
#
# A file that long holds several concerns; split it along them before it
# grows further.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT LIMIT)
  message(FATAL_ERROR "check_lengths: SOURCE_DIR and LIMIT are required")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(SORT sources)
set(longest 0)
foreach(source IN LISTS sources)
  # Every line counts, blank ones too, as an editor numbers them.
  file(READ "${SOURCE_DIR}/${source}" text)
  string(REGEX MATCHALL "\n" breaks "${text}")
  list(LENGTH breaks length)
  if(NOT text MATCHES "\n$" AND NOT text STREQUAL "")
    math(EXPR length "${length} + 1")
  endif()
  if(length GREATER LIMIT)
    message(SEND_ERROR "${source}: ${length} lines, more than ${LIMIT}")
    set(failed TRUE)
  endif()
  if(length GREATER longest)
    set(longest ${length})
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "Source files must hold at most ${LIMIT} lines each")
endif()
message(STATUS "the longest source file has ${longest} lines, at most ${LIMIT}")
