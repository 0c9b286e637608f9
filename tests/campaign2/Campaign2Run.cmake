# The second campaign played headless. A fresh start (chapter 0, round 0, 10000 credits, 2000
# crystals) warps into battle, wins the round against its wave, collects the reward, and has both
# autosaves in saves2.bin with the next round selected; two more rounds are won and the fourth
# of the chapter's twenty rounds is selected.
spacetd_checked_test(spacetd_headless_campaign2_win
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/campaign2-win' && exec '$<TARGET_FILE:spacetd>' --headless --scene 3 --script '${CMAKE_SOURCE_DIR}/assets/Campaign2/DemoScript.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/campaign2-win'"
  PASS "^campaign: warp, chapter 0 \\(Frontier\\), round 0, credits 10000, crystals 2000, score 0\n.*Hud/RoundInfo/Text: Frontier, Round #1\ncampaign: battle, chapter 0 .*Hud/C2Results shown at [0-9.]+ s\n.*wave: [1-9][0-9]* waves, spawned [1-9][0-9]*, live 0, points left (0|-[0-9]+),[^\n]*\ncruise: speed 10\nHud/C2Results/Title: Victory\n.*campaign: warp, chapter 0 \\(Frontier\\), round 1, credits 1[0-9][0-9][0-9][0-9], .*saves2.bin: \"After finish\" \\(chapter 0 round 0, finished, credits 1[0-9][0-9][0-9][0-9], modules 3\\); \"Before start\" \\(chapter 0 round 0, credits 10000, modules 3\\);\nHud/RoundInfo/Text: Frontier, Round #2\n.*Hud/RoundInfo/Text: Frontier, Round #4\ncampaign: warp, chapter 0 \\(Frontier\\), round 3,")

# A lost round: the defeat window opens only when the last module with turrets is wrecked, and
# restart goes back to the "Before start" autosave in warp with the whole ship.
spacetd_checked_test(spacetd_headless_campaign2_defeat
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/campaign2-defeat' && exec '$<TARGET_FILE:spacetd>' --headless --scene 3 --script '${CMAKE_SOURCE_DIR}/assets/Campaign2/DefeatScript.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/campaign2-defeat'"
  PASS "^Hud/C2Defeat: active=no[^\n]*\nHud/C2Defeat: active=no[^\n]*\nHud/C2Defeat: active=yes[^\n]*\ncampaign: battle[^\n]*\nship: [^\n]*alive turrets 0,[^\n]*\n.*wave: [1-9][0-9]* waves[^\n]*\ncruise: stopped\n.*Hud/C2Defeat: active=no[^\n]*\ncampaign: warp, chapter 0 \\(Frontier\\), round 0, credits 10000[^\n]*\nship: [^\n]*alive turrets 4,")

# The same scene in a real window on a virtual X screen: the warp tunnel, the flash on the way out
# of the warp, and the battle, each caught in a screenshot.
if(TARGET spacetd_window)
  set(CAMPAIGN2_WINDOW_DIR ${CMAKE_BINARY_DIR}/test-data/campaign2-window)
  spacetd_checked_test(spacetd_window_campaign2
    COMMAND sh -c "rm -rf '${CAMPAIGN2_WINDOW_DIR}' && mkdir -p '${CAMPAIGN2_WINDOW_DIR}' && cd '${CAMPAIGN2_WINDOW_DIR}' && xvfb-run -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:spacetd>' --scene 3 --script '${CMAKE_SOURCE_DIR}/tests/campaign2/Campaign2Window.txt' --data-dir '${CAMPAIGN2_WINDOW_DIR}/data' && test -s c2-warp.png && test -s c2-flash.png && test -s c2-battle.png && echo screenshots taken"
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "Hud/Flash shown at [0-9.]+ s\n.*campaign: battle, chapter 0 [^\n]*\nship: [^\n]*alive turrets 4,.*screenshots taken")
endif()

# The battle's pieces in a window: the generated models of three chapters, the seeded sky with its
# asteroids, a dissolving wreck and a worm clinging to the ship with its laser on a module, each
# caught in a screenshot.
if(TARGET spacetd_window)
  set(CAMPAIGN2_BATTLE_DIR ${CMAKE_BINARY_DIR}/test-data/campaign2-battle-window)
  spacetd_checked_test(spacetd_window_campaign2_battle
    COMMAND sh -c "rm -rf '${CAMPAIGN2_BATTLE_DIR}' && mkdir -p '${CAMPAIGN2_BATTLE_DIR}' && cd '${CAMPAIGN2_BATTLE_DIR}' && xvfb-run -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:spacetd>' --scene 3 --script '${CMAKE_SOURCE_DIR}/tests/campaign2/Campaign2BattleWindow.txt' --data-dir '${CAMPAIGN2_BATTLE_DIR}/data' && test -s c2-models-chapter1.png && test -s c2-models-chapter2.png && test -s c2-models-chapter3.png && test -s c2-sky.png && test -s c2-wreck.png && test -s c2-worm.png && echo screenshots taken"
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "worm: clinging and firing, beam on [A-Za-z]+[0-9]+[^\n]*\nmodels of Frontier: 4 kinds[^\n]*\nmodels of Deep Drift: 5 kinds[^\n]*\nmodels of Iron Reach: 6 kinds.*screenshots taken")
endif()

# Chapter 0 by hand, headless, through the ship's pointer and the widgets: a turret dragged to
# another spot, a bot's priorities clicked (frigates 1, fighters 2), the turret view and back, the
# won round claimed, a module bought in the next warp, and that ship loaded again from the menu's
# second-campaign save rows.
spacetd_checked_test(spacetd_headless_campaign2_hands
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/campaign2-hands' && exec '$<TARGET_FILE:spacetd>' --headless --scene 3 --script '${CMAKE_SOURCE_DIR}/tests/campaign2/HandsPath.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/campaign2-hands'"
  PASS "spot 1.0: Ripper [^\n]*\nspot 1.1: Scattergun [^\n]*\nspot 2.0[^\n]*\nHud/SpotMenu: active=yes[^\n]*\nHud/SpotMenu/Anchor/Menu/Name: Scattergun\nHud/AiPanel: active=yes[^\n]*\nHud/AiPanel/Name: Twin Blaster\n[^\n]*\nspot 0.0: Twin Blaster \\[2100000\\].*view turret\n.*Hud/TurretHeat: active=yes[^\n]*\nHud/Controls/Fire: active=yes[^\n]*\naimed: Twin Blaster, third person, firing no, shots 0, hits 0.0\naimed: Twin Blaster, third person, firing no, shots [1-9][0-9]*, hits [1-9][0-9.]*\n.*view ship\n.*Hud/C2Results/Title: Victory\n.*modules: Bow1 Hold10 Hold1 Engine1;.*saves2.bin: \"Before start\" \\(chapter 0 round 1, [^\n]*modules 4\\).*load list: \"1 - 2 Before start\" by [^\n]*modules Engine1 Hold1 Hold10 Bow1\\).*campaign: warp, chapter 0 \\(Frontier\\), round 1,[^\n]*\nship: code 0200/.*\ncampaign: battle, chapter 0 \\(Frontier\\), round 1,")

# The same path in a real window with the mouse, through the window system's events; the spot
# menu, the priority editor, the results window, the module editor and the save rows are caught
# in screenshots, and their captions read from what was drawn.
if(TARGET spacetd_window)
  set(CAMPAIGN2_HANDS_DIR ${CMAKE_BINARY_DIR}/test-data/campaign2-hands-window)
  spacetd_checked_test(spacetd_window_campaign2_hands
    COMMAND sh -c "rm -rf '${CAMPAIGN2_HANDS_DIR}' && mkdir -p '${CAMPAIGN2_HANDS_DIR}' && cd '${CAMPAIGN2_HANDS_DIR}' && xvfb-run -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:spacetd>' --scene 3 --script '${CMAKE_SOURCE_DIR}/tests/campaign2/HandsWindow.txt' --data-dir '${CAMPAIGN2_HANDS_DIR}/data' && test -s c2-spotmenu.png && test -s c2-priorities.png && test -s c2-results.png && test -s c2-editor.png && test -s c2-saverows.png && test -s c2-firstperson.png && test -s c2-orbit.png && echo screenshots taken"
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "text Hud/SpotMenu/Anchor/Menu/Name: Scattergun\n.*text Hud/AiPanel/Title: AI Priorities\ntext Hud/AiPanel/Frigates/Number: 1\n.*view turret\n.*aimed: Twin Blaster, first person \\(first person set\\), firing no, shots [1-9][0-9]*, hits [1-9][0-9.]*\n.*text Hud/C2Results/Title: Victory\ntext Hud/ModuleEditor/Info/Title: Module Info\nmodules: Bow1 Hold10 Hold1 Engine1;.*load list: \"1 - 2 Before start\" by [^\n]*modules Engine1 Hold1 Hold10 Bow1\\).*ship: code 0200/.*\ncamera: yaw 317.7, pitch 20.9, zoom 47.7, slide 0.0[^\n]*\ncamera: yaw (3[2-9][0-9]|[4-9][0-9][0-9]|[0-9]|[0-9][0-9]|[0-2][0-9][0-9])\\.[0-9][^\n]*\n.*screenshots taken")
endif()

# Every round of every chapter, headless, with the turret bots alone (seeded): each round, from the
# ship of a new game, ends in a victory or a defeat within 900 s of game time. One test a chapter.
file(GLOB CAMPAIGN2_CHAPTER_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/Campaign2/Chapters/*.json)
list(LENGTH CAMPAIGN2_CHAPTER_FILES CAMPAIGN2_CHAPTER_COUNT)
math(EXPR CAMPAIGN2_LAST_CHAPTER "${CAMPAIGN2_CHAPTER_COUNT} - 1")
foreach(chapter RANGE ${CAMPAIGN2_LAST_CHAPTER})
  set(CAMPAIGN2_ROUNDS_SCRIPT ${CMAKE_BINARY_DIR}/test-data/campaign2-rounds-${chapter}.txt)
  file(WRITE ${CAMPAIGN2_ROUNDS_SCRIPT} "c2rounds ${chapter} 0 last 900\n")
  spacetd_checked_test(spacetd_headless_campaign2_rounds_${chapter}
    COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
            sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/campaign2-rounds-${chapter}' && exec '$<TARGET_FILE:spacetd>' --headless --scene 3 --seed 1 --script '${CAMPAIGN2_ROUNDS_SCRIPT}' --data-dir '${CMAKE_BINARY_DIR}/test-data/campaign2-rounds-${chapter}'"
    TIMEOUT 1500
    PASS "round ${chapter}\\.0 \\([^)]*\\): (victory|defeat) after [0-9]+ s, hull [0-9.]+%, modules [0-9.]+%\n"
    FAIL "still running")
endforeach()

# The second campaign's saves from the pause menu: a named save from the save window appears in the
# menu's load window and loads, the first tap on WARP after the loading screen starts the battle,
# and the pause menu's Restart goes back to the round's "Before start" in warp.
spacetd_checked_test(spacetd_headless_campaign2_saves
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/campaign2-saves' && exec '$<TARGET_FILE:spacetd>' --headless --scene 3 --script '${CMAKE_SOURCE_DIR}/tests/campaign2/SavesPath.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/campaign2-saves'"
  PASS "PauseCanvas/PauseMenu/Frame/Buttons/Restart: active=yes[^\n]*\nPauseCanvas/SaveWindow: active=no[^\n]*\nsaves2.bin: \"My fleet\" \\(chapter 0 round 1,[^\n]*\n.*load list: \"1 - 2 My fleet\" by [^\n]*\n.*Completed\ncampaign: warp, chapter 0 \\(Frontier\\), round 1,.*\ncampaign: battle, chapter 0 \\(Frontier\\), round 1,[^\n]*\nship: [^\n]*Bow1 6[0-9][0-9]\\.[0-9]/1000.*\ncampaign: warp, chapter 0 \\(Frontier\\), round 1,[^\n]*\nship: [^\n]*Bow1 1000.0/1000")

# The HUD widgets in a real window with the mouse, in English and in German: the power panel (a
# slider dragged by the mouse moves the damage factor from 0.83 to 0.40), the inventory's turret
# preview, the module health bars in battle and a module preview with dummy turrets; every text
# of those widgets inside its box.
if(TARGET spacetd_window)
  foreach(widgets_lang "en_GB" "de_DE")
    set(CAMPAIGN2_WIDGETS_DIR ${CMAKE_BINARY_DIR}/test-data/campaign2-widgets-${widgets_lang})
    if(widgets_lang STREQUAL "de_DE")
      set(widgets_captions "KI-Energiesystem\ntext Hud/PowerPanel/Damage/Caption: Schaden\ntext Hud/PowerPanel/Repair/Caption: Reparatur\ntext Hud/PowerPanel/Cooling/Caption: Kühlung")
      set(widgets_turret "Streukanone")
    else()
      set(widgets_captions "AI Power System\ntext Hud/PowerPanel/Damage/Caption: Damage\ntext Hud/PowerPanel/Repair/Caption: Repair\ntext Hud/PowerPanel/Cooling/Caption: Cooling")
      set(widgets_turret "Scattergun")
    endif()
    spacetd_checked_test(spacetd_window_campaign2_widgets_${widgets_lang}
      COMMAND sh -c "rm -rf '${CAMPAIGN2_WIDGETS_DIR}' && mkdir -p '${CAMPAIGN2_WIDGETS_DIR}' && cd '${CAMPAIGN2_WIDGETS_DIR}' && LANG=${widgets_lang}.UTF-8 xvfb-run -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:spacetd>' --scene 3 --script '${CMAKE_SOURCE_DIR}/tests/campaign2/WidgetsWindow.txt' --data-dir '${CAMPAIGN2_WIDGETS_DIR}/data' && test -s c2-power.png && test -s c2-power-moved.png && test -s c2-inventory.png && test -s c2-bars.png && test -s c2-preview.png && echo screenshots taken"
      ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
      PASS "text Hud/PowerPanel/Title: ${widgets_captions}\n.*power: damage 0.83,.*textfit: [1-9][0-9]* texts, 0 outside their boxes\n.*power: damage 0.40,.*text Hud/Inventory2/Details/Name: ${widgets_turret}\ntextfit: [1-9][0-9]* texts, 0 outside their boxes\ntextfit: [1-9][0-9]* texts, 0 outside their boxes\ntextfit: [1-9][0-9]* texts, 0 outside their boxes\n.*modules: Bow1 Hold2\\(preview\\) Hold1 Engine1;.*textfit: [1-9][0-9]* texts, 0 outside their boxes\n.*screenshots taken")
  endforeach()
endif()

# The first click on WARP after the loading screen's Continue (the two stand in one place)
# starts the battle, while the screen is still dissolving.
if(TARGET spacetd_window)
  set(CAMPAIGN2_WARP_DIR ${CMAKE_BINARY_DIR}/test-data/campaign2-warp-after-loading)
  spacetd_checked_test(spacetd_window_campaign2_warp_after_loading
    COMMAND sh -c "rm -rf '${CAMPAIGN2_WARP_DIR}' && mkdir -p '${CAMPAIGN2_WARP_DIR}' && cd '${CAMPAIGN2_WARP_DIR}' && '$<TARGET_FILE:spacetd>' --headless --scene 3 --script '${CMAKE_SOURCE_DIR}/tests/campaign2/WarpAfterLoadingSave.txt' --data-dir '${CAMPAIGN2_WARP_DIR}/data' > save.log && xvfb-run -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:spacetd>' --script '${CMAKE_SOURCE_DIR}/tests/campaign2/WarpAfterLoading.txt' --data-dir '${CAMPAIGN2_WARP_DIR}/data'"
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "Completed\n.*campaign: warp, chapter 0 \\(Frontier\\), round 0,[^\n]*\n.*campaign: battle, chapter 0 \\(Frontier\\), round 0,")
endif()

# The turret view with the mouse alone: moving the mouse turns the view (left, then right and
# down), the left button held on the play area and Space each fire while held. The view starts
# within 30 degrees of ahead: the click that took the turret over leaves the pointer off the
# middle, and on a busy machine the first look found the view 11 degrees round already.
if(TARGET spacetd_window)
  set(CAMPAIGN2_MOUSE_DIR ${CMAKE_BINARY_DIR}/test-data/campaign2-mouse-window)
  spacetd_checked_test(spacetd_window_campaign2_mouse
    COMMAND sh -c "rm -rf '${CAMPAIGN2_MOUSE_DIR}' && mkdir -p '${CAMPAIGN2_MOUSE_DIR}' && cd '${CAMPAIGN2_MOUSE_DIR}' && xvfb-run -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:spacetd>' --scene 3 --script '${CMAKE_SOURCE_DIR}/tests/campaign2/MouseWindow.txt' --data-dir '${CAMPAIGN2_MOUSE_DIR}/data' && test -s c2-mouse.png && echo screenshots taken"
    ENVIRONMENT "SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets" TIMEOUT 900
    PASS "view turret\n.*view: heading -?[12]?[0-9]\\.[0-9], pitch -?[0-9.]+\nview: heading -([4-9][0-9]|1[0-7][0-9])\\.[0-9], pitch -?[0-9]\\.[0-9]\nview: heading -?[0-9.]+, pitch -([1-8][0-9])\\.[0-9]\naimed: Twin Blaster, first person \\(first person set\\), firing no, shots 0,[^\n]*\naimed: [^\n]*firing yes, shots [1-9][0-9]*,[^\n]*\naimed: [^\n]*firing no,[^\n]*\naimed: [^\n]*firing yes,[^\n]*\naimed: [^\n]*firing no,.*screenshots taken")
endif()
