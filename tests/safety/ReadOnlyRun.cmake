# The game on a data folder it cannot write plays a round and says once that nothing is saved.
spacetd_checked_test(spacetd_read_only_data_folder_plays
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/safety/read-only-run.sh $<TARGET_FILE:spacetd> ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/test-data/read-only
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 300
  PASS "== [^\n]*/read-only/data\n[^\n]*data folder [^\n]*/read-only/data cannot be written \\([^)]*\\): the game plays, but nothing is saved this run\n.*Hud/Results shown at.*== [^\n]*/read-only/data/new\n.*read-only/data/new cannot be written.*Hud/Results shown at.*== nothing was written"
  FAIL "another game is already")
