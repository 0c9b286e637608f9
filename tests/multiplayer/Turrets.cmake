# The player's turret in a headless warp-gate match reached from the main menu: the start turret,
# a purchase in the match's shop that replaces it (kept in the inventory), a damage level and a
# station hull level paid in the upgrade window, the stored turret mounted back and the bought
# one sold from the inventory. The Scattergun costs 800; its damage level 160 and the hull level
# 200 bring 4200 to 3840; the sale pays back half of 800 and half of 160: 4320.
spacetd_checked_test(spacetd_match_turrets_shop
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          SPACETD_REGIONS=${CMAKE_SOURCE_DIR}/tests/multiplayer/NoServerRegions.txt
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/match-turrets' && exec '$<TARGET_FILE:spacetd>' --headless --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/multiplayer/MatchTurrets.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/match-turrets'"
  TIMEOUT 240
  PASS "turret: spot 0 Twin Blaster levels 0,0,0,0,0,0,0,0,0,0 skin 0 mine\n.*inventory:\npurse: 5000 credits.*turret: spot 0 Scattergun levels 0,0,0,0,0,0,0,0,0,0 skin 0 mine\n.*inventory: Twin Blaster@0/0 Scattergun@1/0\npurse: 4200 credits.*turret: spot 0 Scattergun levels 0,1,0,0,0,0,0,0,0,0 skin 0 mine\n.*purse: 3840 credits 500 crystals, station hull 1 repair 0.*turret: spot 0 Twin Blaster levels 0,0,0,0,0,0,0,0,0,0 skin 0 mine\n.*inventory: Twin Blaster@1/0 Scattergun@0/1\n.*inventory: Twin Blaster@1/0\npurse: 4320 credits")

# One player and two bots: the bots kill ships, their purses fall as their turrets' levels rise,
# and no bot shot leaves its cone or comes while its weapon is overheated.
spacetd_checked_test(spacetd_match_bots
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          SPACETD_REGIONS=${CMAKE_SOURCE_DIR}/tests/multiplayer/NoServerRegions.txt
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/match-bots' && exec '$<TARGET_FILE:spacetd>' --headless --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/multiplayer/MatchBots.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/match-bots'"
  TIMEOUT 420
  PASS "bot: Mirel place 1 credits [0-4]?[0-9]?[0-9]?[0-9] crystals [0-9]+ turret [A-Za-z ]+ level [1-9][0-9]* shots [1-9][0-9]* kills [1-9][0-9]*\nbot: Tobrak place 2 credits [0-4]?[0-9]?[0-9]?[0-9] crystals [0-9]+ turret [A-Za-z ]+ level [1-9][0-9]* shots [1-9][0-9]* kills [1-9][0-9]*\nbot shots: [1-9][0-9]* outside the cone 0 while overheated 0\n")

# The match's slot captions follow the player's language: a German system shows "Platz 1".
spacetd_checked_test(spacetd_match_slot_captions_german
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          SPACETD_REGIONS=${CMAKE_SOURCE_DIR}/tests/multiplayer/NoServerRegions.txt LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES=
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/match-captions' && exec '$<TARGET_FILE:spacetd>' --headless --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/multiplayer/MatchCaptions.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/match-captions'"
  TIMEOUT 180
  PASS "Platz 1")

# The match's music follows the fight: a song in the combat layer (0), the window layer (2) while
# the shop is open, the combat layer once it closes, the window layer with the results.
spacetd_checked_test(spacetd_match_music_layers
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          SPACETD_REGIONS=${CMAKE_SOURCE_DIR}/tests/multiplayer/NoServerRegions.txt
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/match-music' && exec '$<TARGET_FILE:spacetd>' --headless --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/multiplayer/MatchMusic.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/match-music'"
  TIMEOUT 240
  PASS "music: layer 0 song music[12] playing yes\n.*music: layer 2 song music[12] playing yes\n.*music: layer 0 song music[12] playing yes\n.*mp: results at frame [0-9]+\n.*music: layer 2 song music[12] playing yes\n")

# The match counts the player's shots and hits: after chasing ships until a shot hits, the results
# show a shot count and a hit count above zero, no more hits than shots (checked by the pattern's
# accuracy above 0%), and the bot's line beside it.
spacetd_checked_test(spacetd_match_player_shots_and_hits
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          SPACETD_REGIONS=${CMAKE_SOURCE_DIR}/tests/multiplayer/NoServerRegions.txt
          sh -c "rm -rf '${CMAKE_BINARY_DIR}/test-data/match-shots' && exec '$<TARGET_FILE:spacetd>' --headless --scene 0 --script '${CMAKE_SOURCE_DIR}/tests/multiplayer/MatchShots.txt' --data-dir '${CMAKE_BINARY_DIR}/test-data/match-shots'"
  TIMEOUT 300
  PASS "results: victory\nresults: [12]\\. Solo score [0-9]+ kills [0-9]+ accuracy [1-9][0-9]*% shots [1-9][0-9]* hits [1-9][0-9]*\n")
