# Fails when a source file includes a header of a folder above its own.
#
#   cmake -DSOURCE_DIR=<src> "-DLAYERS=<tiers>" -P check_layers.cmake
#
# LAYERS lists, separated by spaces, the folders under SOURCE_DIR from the bottom up; folders that
# share a tier are joined by commas and may not include each other. A file
# may include only its own folder and the folders of lower tiers, so no two
# folders can ever depend on each other. A folder may be ranked by its
# sub-folders instead (reports/store reports/engine ...): a file then belongs
# to the deepest listed folder that holds it, and every sub-folder of such a
# folder must be listed too. Where such a folder is listed itself (common
# below common/db), its own files are one more tier.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "check_layers: SOURCE_DIR and LAYERS are required")
endif()

separate_arguments(LAYERS UNIX_COMMAND "${LAYERS}")
set(rank 0)
set(known "")
set(split "")  # folders ranked by their sub-folders
foreach(tier IN LISTS LAYERS)
  string(REPLACE "," ";" folders "${tier}")
  foreach(folder IN LISTS folders)
    set(rank_of_${folder} ${rank})
    list(APPEND known ${folder})
    string(FIND "${folder}" "/" slash REVERSE)
    if(slash GREATER 0)
      string(SUBSTRING "${folder}" 0 ${slash} parent)
      list(APPEND split ${parent})
    endif()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
list(REMOVE_DUPLICATES split)

# The listed folder that a path (of a file or of an included header) lies in:
# the deepest one, or nothing when no listed folder holds it.
function(folder_of path out)
  set(best "")
  string(LENGTH "${best}" best_length)
  foreach(folder IN LISTS known)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}/" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
      set(best ${folder})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Every folder must have its place, or a new one would escape the check; so
# must every sub-folder of a folder that is ranked by its sub-folders.
foreach(parent "" ${split})
  if(parent STREQUAL "")
    file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
  else()
    file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${parent}/*")
  endif()
  foreach(entry IN LISTS entries)
    if(entry IN_LIST known OR entry IN_LIST split)
      continue()
    endif()
    # A listed folder's own files are its own, beside its listed sub-folders.
    if(parent IN_LIST known AND NOT IS_DIRECTORY "${SOURCE_DIR}/${entry}")
      continue()
    endif()
    if(IS_DIRECTORY "${SOURCE_DIR}/${entry}")
      message(SEND_ERROR "${entry}/ has no place in the order of folders")
      set(failed TRUE)
    elseif(NOT parent STREQUAL "")
      message(SEND_ERROR "${entry} has no place in the order of folders")
      set(failed TRUE)
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(SORT sources)
set(checked 0)
foreach(source IN LISTS sources)
  folder_of("${source}" own)
  if(own STREQUAL "")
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
    folder_of("${header}" other)
    if(other STREQUAL "" OR other STREQUAL own)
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
