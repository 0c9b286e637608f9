# The leaderboard tests also drive the board server's logic and the restore tool's conversion
# in-process, and start the built spacetd-boards.
if(TARGET test_leaderboards AND TARGET boards_core)
  target_sources(test_leaderboards PRIVATE ${CMAKE_SOURCE_DIR}/boards/restore/DreamloLoader.cpp)
  target_include_directories(test_leaderboards PRIVATE ${CMAKE_SOURCE_DIR}/boards/restore)
  target_link_libraries(test_leaderboards PRIVATE boards_core)
  add_dependencies(test_leaderboards spacetd-boards)
endif()

# The game and its restore tool against a running spacetd-boards (see boards-run.sh); a survival
# game at Medium lost to its defeat panel, which sends the score to the Medium board and lists it.
if(TARGET spacetd-boards)
  spacetd_checked_test(spacetd_boards_game
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/leaderboards/boards-run.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
            ${CMAKE_BINARY_DIR}/test-data/boards
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 300
    PASS "listening on http://127\\.0\\.0\\.1:[0-9]+/lb/.*Read 10 lines.*results: score [1-9][0-9]*.*Hud/Results/Connected: active=yes.*Content/Campaign_Mode:: Campaign Mode:\n[^\n]*Row1/Name: Top Gun\n[^\n]*Row3/Name: Commander\n[^\n]*Row1/Highlight: active=no[^\n]*\n[^\n]*Row3/Highlight: active=yes.*Survival_Mode_Relaxing:: Survival Mode Relaxing:\n[^\n]*Row2/Name: Commander\n[^\n]*Row2/Highlight: active=yes[^\n]*\n[^\n]*Row3: active=no.*Survival_Mode_Hard:: Survival Mode Hard:\n[^\n]*Row1/Highlight: active=yes.*Survival_Mode_Extreme:: Survival Mode Extreme:\n[^\n]*Row2/Highlight: active=yes.*Co-op_voyage: Co-op voyage\n[^\n]*Row2/Accuracy: 81%\n[^\n]*Row2/Highlight: active=yes.*ShipRow1/Name: Commander\n[^\n]*ShipRow1/Highlight: active=yes.*ShipRow4/Name: Nova\n[^\n]*ShipRow1/Highlight: active=no.*difficulty: Medium.*Hud/Defeat/Survival/Top100: active=yes.*Defeat/Survival/Top100/List/Viewport/Content/Survival_Mode_Hard:: Survival Mode Hard:.*Row[12]/Highlight: active=yes.*medium board: 1 survival entry, other boards: 0.*no write code in the logs"
    FAIL "Unsupported player identifier|a write code was logged")
endif()

# RATINGS offline: it opens on the board packaged with the game; the online boards' tabs fail, the
# Demo tab lists the packaged board.
spacetd_checked_test(spacetd_headless_offline_ratings
  COMMAND spacetd --headless --scene 0 --script ${CMAKE_SOURCE_DIR}/tests/leaderboards/OfflineRatings.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/offline-ratings
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "List/Viewport/Content: active=yes[^\n]*\n[^\n]*ShipRow1/Name: Vega\n.*Top100/Loading: active=yes.*Loading/Text: active=no.*Content: active=no.*Content: active=yes.*ShipRow1/Name: Vega.*ShipRow2/Name: Orion.*ShipRow3/Name: Lyra")
