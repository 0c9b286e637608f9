# The lobby's process test starts the built game and room server.
if(TARGET test_multiplayer)
  add_dependencies(test_multiplayer spacetd)
  if(TARGET spacetd-server)
    add_dependencies(test_multiplayer spacetd-server)
  endif()
endif()

# No room service answers: the multiplayer screens run offline, from the room to the match scene.
spacetd_checked_test(spacetd_headless_lobby_offline
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          SPACETD_REGIONS=${CMAKE_SOURCE_DIR}/tests/multiplayer/NoServerRegions.txt
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/lobby-offline' && exec '$<TARGET_FILE:spacetd>' --headless --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/multiplayer/LobbyOffline.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/lobby-offline'"
  TIMEOUT 60
  PASS "net reached offline\nMenu/Multiplayer/Lobbies/Ping: Offline mode\nMenu/Multiplayer/Lobbies/NothingFound: active=yes[^\n]*\nMenu/Multiplayer/Lobbies/Cancel: active=yes[^\n]*\nMenu/Multiplayer/Lobbies/Find: active=yes[^\n]*\nMenu/Multiplayer/Lobbies/Cancel: active=no[^\n]*\nMenu/Multiplayer/Lobbies/Ping: Офлайн-режим\nnet reached room\nnet reached left\nMenu/Multiplayer/Lobbies: active=yes[^\n]*\nnet reached room\nMenu/Multiplayer/Lobby/PlayersCount: Players \\(1/2\\):\nMenu/Multiplayer/Lobby/Start: active=no[^\n]*\nMenu/Multiplayer/Lobby/Start: active=yes[^\n]*\n.*net reached scene 2\nnet: offline, stored region none; room of 1/2, master, bots on, start on; player 1 ready\nscene Match:")

# The lobby in a window under Xvfb against the real room server, in the four languages; the room
# list's row and the room screen's players and chat are checked on the screenshots.
if(TARGET spacetd_window AND TARGET shot_check AND TARGET spacetd-server)
  spacetd_checked_test(spacetd_window_lobby
    COMMAND ${CMAKE_SOURCE_DIR}/tests/multiplayer/window/lobby-window.sh $<TARGET_FILE:spacetd> $<TARGET_FILE:spacetd-server>
            $<TARGET_FILE:shot_check> ${CMAKE_BINARY_DIR}/test-data/lobby-window
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "lobby window: PASS")
endif()
