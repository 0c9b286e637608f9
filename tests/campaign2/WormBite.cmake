# A worm of a real round burns the module it clings to, headless: the bite is on a module of the
# ship, lasts over a second, and the module and the ship lose health meanwhile.
spacetd_checked_test(spacetd_headless_campaign2_worm_bite
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/campaign2-worm-bite' && exec '$<TARGET_FILE:spacetd>' --headless --scene 3 --seed 1 --script '${CMAKE_SOURCE_DIR}/tests/campaign2/WormBite.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/campaign2-worm-bite'"
  TIMEOUT 900
  PASS "worm bites (Bow|Hold|Engine)[0-9]+ at [0-9.]+ s: beam [0-4]\\.[0-9] units, damage [0-9.]+ a second, module ([0-9.]+)/1000\nworm burnt (Bow|Hold|Engine)[0-9]+ for [1-9][0-9]*\\.[0-9] s: module [0-9.]+/1000, ship [1-9][0-9.]* less[^\n]*\nround 2\\.3: (victory|defeat)\n")
