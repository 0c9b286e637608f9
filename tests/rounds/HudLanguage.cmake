# The battle scene follows the system language when no language was ever chosen: a headless run
# under a Russian locale shows Russian captions.
spacetd_checked_test(spacetd_battle_hud_speaks_the_system_language
  COMMAND env LANG=ru_RU.UTF-8 LC_ALL= LC_MESSAGES= $<TARGET_FILE:spacetd> --headless --scene 1
          --script ${CMAKE_SOURCE_DIR}/tests/rounds/HudRussian.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/hud-russian
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "Раунд #1")
