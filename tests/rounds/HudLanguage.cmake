# The battle scene follows the system language when no language was ever chosen: a headless run
# under a Russian locale shows Russian captions.
add_test(NAME spacetd_battle_hud_speaks_the_system_language
  COMMAND env LANG=ru_RU.UTF-8 LC_ALL= LC_MESSAGES= $<TARGET_FILE:spacetd> --headless --scene 1
          --script ${CMAKE_SOURCE_DIR}/tests/rounds/HudRussian.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/hud-russian)
set_tests_properties(spacetd_battle_hud_speaks_the_system_language PROPERTIES
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS_REGULAR_EXPRESSION "Раунд #1")
