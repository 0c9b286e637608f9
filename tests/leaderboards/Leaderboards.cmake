# The leaderboard tests also drive the board server's logic and the restore tool's conversion
# in-process, and start the built spacetd-boards.
if(TARGET test_leaderboards AND TARGET boards_core)
  target_sources(test_leaderboards PRIVATE ${CMAKE_SOURCE_DIR}/boards/restore/DreamloLoader.cpp)
  target_include_directories(test_leaderboards PRIVATE ${CMAKE_SOURCE_DIR}/boards/restore)
  target_link_libraries(test_leaderboards PRIVATE boards_core)
  add_dependencies(test_leaderboards spacetd-boards)
endif()

# The game and its restore tool against a running spacetd-boards (see boards-run.sh).
if(TARGET spacetd-boards)
  add_test(NAME spacetd_boards_game
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/leaderboards/boards-run.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
            ${CMAKE_BINARY_DIR}/test-data/boards)
  set_tests_properties(spacetd_boards_game PROPERTIES
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 300
    PASS_REGULAR_EXPRESSION "listening on http://127\\.0\\.0\\.1:[0-9]+/lb/.*Read 10 lines.*results: score [1-9][0-9]*.*Hud/Results/Connected: active=yes.*Content/Campaign_Mode:: Campaign Mode:\n[^\n]*Row1/Name: Top Gun\n[^\n]*Row3/Name: Commander\n[^\n]*Row1/Highlight: active=no[^\n]*\n[^\n]*Row3/Highlight: active=yes.*Survival_Mode_Relaxing:: Survival Mode Relaxing:\n[^\n]*Row2/Name: Commander\n[^\n]*Row2/Highlight: active=yes[^\n]*\n[^\n]*Row3: active=no.*Survival_Mode_Hard:: Survival Mode Hard:\n[^\n]*Row1/Highlight: active=yes.*Survival_Mode_Extreme:: Survival Mode Extreme:\n[^\n]*Row2/Highlight: active=yes.*Co-op_voyage: Co-op voyage\n[^\n]*Row2/Accuracy: 81%\n[^\n]*Row2/Highlight: active=yes.*ShipRow1/Name: Commander\n[^\n]*ShipRow1/Highlight: active=yes.*ShipRow4/Name: Nova\n[^\n]*ShipRow1/Highlight: active=no.*no write code in the logs"
    FAIL_REGULAR_EXPRESSION "Unsupported player identifier|a write code was logged")
endif()
