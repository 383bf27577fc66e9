# Fails when a source file includes a header of a folder above its own.
#
#   cmake -DSOURCE_DIR=<src> "-DLAYERS=<tiers>" -P check_layers.cmake
#
# LAYERS lists, separated by spaces, the folders under SOURCE_DIR from the bottom up; folders that
# share a tier are joined by commas and may not include each other. A file
# may include only its own folder and the folders of lower tiers, so no two
# folders can ever depend on each other.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "check_layers: SOURCE_DIR and LAYERS are required")
endif()

separate_arguments(LAYERS UNIX_COMMAND "${LAYERS}")
set(rank 0)
set(known "")
foreach(tier IN LISTS LAYERS)
  string(REPLACE "," ";" folders "${tier}")
  foreach(folder IN LISTS folders)
    set(rank_of_${folder} ${rank})
    list(APPEND known ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

# Every folder must have its place, or a new one would escape the check.
file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}" AND NOT entry IN_LIST known)
    message(SEND_ERROR "${entry}/ has no place in the order of folders")
    set(failed TRUE)
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(SORT sources)
set(checked 0)
foreach(source IN LISTS sources)
  string(REGEX REPLACE "/.*" "" own "${source}")
  if(NOT DEFINED rank_of_${own})
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(header MATCHES "(^|/)\\.\\./")
      message(SEND_ERROR "${source}: includes \"${header}\" through a parent folder; name it from src/")
      set(failed TRUE)
      continue()
    endif()
    if(NOT header MATCHES "/")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" other "${header}")
    if(NOT DEFINED rank_of_${other} OR other STREQUAL own)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    if(NOT rank_of_${other} LESS rank_of_${own})
      message(SEND_ERROR "${source}: includes \"${header}\", but ${other}/ is not below ${own}/")
      set(failed TRUE)
    endif()
  endforeach()
endforeach()

if(failed)
  message(FATAL_ERROR "Folders must include only folders below them: ${LAYERS}")
endif()
message(STATUS "${checked} includes between folders, all downward")
