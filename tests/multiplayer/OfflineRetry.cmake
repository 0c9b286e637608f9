# The offline room list's reason and Retry.
spacetd_checked_test(spacetd_headless_lobby_offline_retry
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          SPACETD_REGIONS=${CMAKE_SOURCE_DIR}/tests/multiplayer/NoServerRegions.txt
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/lobby-offline-retry' && exec '$<TARGET_FILE:spacetd>' --headless --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/multiplayer/OfflineRetry.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/lobby-offline-retry'"
  TIMEOUT 90
  PASS "net reached offline\nMenu/Multiplayer/Lobbies/Offline: active=yes[^\n]*\nMenu/Multiplayer/Lobbies/Offline/Reason: No multiplayer server answered[^\n]*\nnet: not connected[^\n]*\nnet reached offline\nMenu/Multiplayer/Lobbies/Offline: active=yes[^\n]*\nMenu/Multiplayer/Lobbies/Offline/Reason: Сервер мультиплеера не ответил[^\n]*\nMenu/Multiplayer/Lobbies/Offline/Retry/Text: Повторить")
