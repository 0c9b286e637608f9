# The folders under src/ stand in layers, and an include may only reach down or sideways within
# its own layer (docs/LAYERS.md says why the layers are in this order). This file is both the
# ctest that keeps it so and, run with `cmake -DSRC=<src folder> -P Layers.cmake`, the check.
#
# -DPLANT="<file>:<include>" adds one include to the tree as if <file> had it, so a test can show
# that the check fails on an upward include and names both files.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
  get_filename_component(SRC "${SRC}" ABSOLUTE)
  # Lowest first; folders in one entry share a layer. A file directly under src/ is "main".
  set(layers
    "platform"
    "core"
    "enemies"
    "frontend rounds leaderboards"
    "campaign2 multiplayer voyage"
    "host"
    "scenes"
    "backend main")
  # Includes that may reach up, each with its reason ("<file> -> <include>: reason"). None today.
  set(exceptions "")

  set(rank 0)
  foreach(layer IN LISTS layers)
    string(REPLACE " " ";" folders "${layer}")
    foreach(folder IN LISTS folders)
      set(layer_of_${folder} ${rank})
      set(name_of_${rank} "${layer}")
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()

  # The layer of a path relative to src/ ("core/ZHealth.h" is in core, "main.cpp" in main).
  function(layer_of path out)
    string(FIND "${path}" "/" slash)
    if(slash EQUAL -1)
      set(folder main)
    else()
      string(SUBSTRING "${path}" 0 ${slash} folder)
    endif()
    if(DEFINED layer_of_${folder})
      set(${out} ${layer_of_${folder}} PARENT_SCOPE)
    else()
      set(${out} "" PARENT_SCOPE)
    endif()
  endfunction()

  set(edges "")
  file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${SRC}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
      list(APPEND edges "${source}|${included}")
    endforeach()
  endforeach()
  if(PLANT)
    string(REPLACE ":" "|" planted "${PLANT}")
    list(APPEND edges "${planted}")
  endif()

  set(upward 0)
  set(report "")
  foreach(edge IN LISTS edges)
    string(REPLACE "|" ";" parts "${edge}")
    list(GET parts 0 from)
    list(GET parts 1 to)
    layer_of("${from}" from_layer)
    layer_of("${to}" to_layer)
    # Includes of files beside the includer ("Foo.h") and of outside headers carry no folder.
    if(from_layer STREQUAL "" OR to_layer STREQUAL "" OR NOT to_layer GREATER from_layer)
      continue()
    endif()
    set(listed FALSE)
    foreach(exception IN LISTS exceptions)
      if(exception MATCHES "^${from} -> ${to}:")
        set(listed TRUE)
      endif()
    endforeach()
    if(listed)
      continue()
    endif()
    math(EXPR upward "${upward} + 1")
    string(APPEND report "  src/${from} includes src/${to}: layer '${name_of_${from_layer}}' reaches up to '${name_of_${to_layer}}'\n")
  endforeach()
  if(upward GREATER 0)
    message(FATAL_ERROR "${upward} include(s) reach up a layer:\n${report}")
  endif()
  list(LENGTH sources count)
  message(STATUS "layers: ${count} files, no include reaches up")
  return()
endif()

add_test(NAME layers_no_upward_include
         COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/src -P ${CMAKE_CURRENT_LIST_FILE})
# The same check with one upward include planted must fail and name both files.
add_test(NAME layers_planted_upward_include_fails
         COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/src
                 -DPLANT=core/ZHealth.cpp:multiplayer/LobbyManager.h -P ${CMAKE_CURRENT_LIST_FILE})
set_tests_properties(layers_planted_upward_include_fails PROPERTIES
  PASS_REGULAR_EXPRESSION "src/core/ZHealth.cpp includes src/multiplayer/LobbyManager.h")
