# The layering of src/: a file may include headers of its own folder, of
# the other folders of its layer and of the layers below; an include that
# goes up fails this check unless allowlist.txt names it. The list only
# shrinks: an entry that no longer goes up fails too, so it is removed
# when the include is. The layers are described in doc/design.md.
#
#   cmake -DSOURCE_DIR=<top of the tree> -P check_layers.cmake

# Lowest first; the folders of one layer are separated by commas.
set(LAYERS
  "base"
  "text,terminal,host"
  "files,display"
  "prompt"
  "edit,search"
  "macro,command")

set(rank 0)
foreach(layer ${LAYERS})
  string(REPLACE "," ";" folders "${layer}")
  foreach(folder ${folders})
    set(RANK_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h"
  "${SOURCE_DIR}/src/*.def")
list(SORT sources)

set(violations "")
set(problems "")
foreach(source ${sources})
  string(REGEX MATCH "^src/([^/]+)/" match "${source}")
  if(NOT match)
    continue()  # src/main.cpp stands above every layer
  endif()
  set(from "${CMAKE_MATCH_1}")
  if(NOT DEFINED RANK_${from})
    list(APPEND problems "src/${from}/ is in no layer: add it to LAYERS here and to doc/design.md")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^([^/]+)/" match "${header}")
    if(NOT match OR NOT EXISTS "${SOURCE_DIR}/src/${header}")
      continue()  # a system header or one beside the file
    endif()
    set(to "${CMAKE_MATCH_1}")
    if(NOT DEFINED RANK_${to})
      continue()  # reported above as a folder in no layer
    endif()
    if(RANK_${to} GREATER RANK_${from})
      list(APPEND violations "${source} ${header}")
    endif()
  endforeach()
endforeach()

file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/allowlist.txt" allowed REGEX "^[^#]")
foreach(entry ${violations})
  list(FIND allowed "${entry}" at)
  if(at EQUAL -1)
    list(APPEND problems "goes up the layers: ${entry}")
  endif()
endforeach()
foreach(entry ${allowed})
  list(FIND violations "${entry}" at)
  if(at EQUAL -1)
    list(APPEND problems "allowlisted but no longer going up (remove it from allowlist.txt): ${entry}")
  endif()
endforeach()

list(LENGTH violations going_up)
list(LENGTH allowed listed)
if(problems)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "Layering:\n  ${text}")
endif()
message(STATUS "Layering: ${going_up} includes go up, all of them allowlisted")
