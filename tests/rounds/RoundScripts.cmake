# The round scripts played headless: a campaign round picked from the level select window, a
# battle lost on purpose with Try again and Menu, and three adapting survival rounds.
spacetd_checked_test(spacetd_select_level_2_round_3
  COMMAND $<TARGET_FILE:spacetd> --headless --scene 1 --script ${CMAKE_SOURCE_DIR}/assets/Battle/SelectScript.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/select-script
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "round: level 2 \\(Level02\\), round 3 of 4, finished")
spacetd_checked_test(spacetd_defeat_try_again_and_menu
  COMMAND $<TARGET_FILE:spacetd> --headless --scene 1 --script ${CMAKE_SOURCE_DIR}/assets/Battle/DefeatScript.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/defeat-script
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "time scale 0, fixed step 0.02, defeat paused yes.*Outer Belt, Round #1.*scene Menu")
spacetd_checked_test(spacetd_survival_three_rounds
  COMMAND $<TARGET_FILE:spacetd> --headless --scene 0 --script ${CMAKE_SOURCE_DIR}/assets/Battle/SurvivalScript.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/survival-script
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "round 1: budget 12.00 .*round 2: .*round 3: .*stats.bin: survival 0 round 1: last [1-9][0-9]*, killed [1-9][0-9]*; survival 0 round 2: last [1-9][0-9]*, killed [1-9][0-9]*; survival 0 round 3: last [1-9]")
spacetd_checked_test(spacetd_house_advert_gold_buff
  COMMAND $<TARGET_FILE:spacetd> --headless --scene 0 --script ${CMAKE_SOURCE_DIR}/assets/Battle/AdvertScript.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/advert-script
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "GoldBuffActive: active=no.*GoldBuffActive: active=yes.*gold multiplier 2")

# The pause menu's Save: offered and answered between first-campaign rounds, gone during a round
# and in survival.
spacetd_checked_test(spacetd_headless_save_rule
  COMMAND spacetd --headless --scene 0 --script ${CMAKE_SOURCE_DIR}/tests/rounds/SaveRuleScript.txt
          --data-dir ${CMAKE_BINARY_DIR}/test-data/save-rule
  ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets"
  PASS "Buttons/Save: active=yes.*SaveWindow/Frame/Status: Game saved.*PauseCanvas/SaveWindow: active=yes.*PauseCanvas/SaveWindow: active=no.*Buttons/Save: active=no.*Buttons/Save: active=no.*Buttons/Save: active=no")
