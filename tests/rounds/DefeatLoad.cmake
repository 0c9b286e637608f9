# The campaign's defeat window lists the saves, and one loaded from it plays on at normal speed.
spacetd_checked_test(spacetd_headless_defeat_load
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/defeat-load' && exec '$<TARGET_FILE:spacetd>' --headless --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/rounds/DefeatLoad.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/defeat-load'"
  TIMEOUT 600
  PASS "Hud/Caption: Outer Belt, Round #2\n.*Hud/Defeat shown.*Hud/Defeat/Campaign/Saves: active=yes visible=yes\n[^\n]*Before\\*/Title: 1 - 2 Before start\n[^\n]*After\\*/Title: 1 - 1 After finish\nCanvasFader/DarkFader/Continue: Completed\nHud/Caption: Outer Belt, Round #2\nround: level 1 \\(Level01\\), round 2 of 3, new,[^\n]*\nround: level 1 \\(Level01\\), round 2 of 3, started, [^\n]*live ships [1-9]")
