# Round 1, the shop, upgrade and inventory windows between rounds, round 2 with the new turret and
# a load of the round's autosave, all headless; the checker adds up the credits.
spacetd_checked_test(spacetd_headless_shop_round
  COMMAND ${CMAKE_COMMAND} -E env SPACETD_ASSETS=${CMAKE_SOURCE_DIR}/assets
          ${CMAKE_COMMAND} -DSPACETD=$<TARGET_FILE:spacetd> -DSCRIPT=${CMAKE_SOURCE_DIR}/tests/rounds/ShopRound.txt
          -DDATA=${CMAKE_BINARY_DIR}/test-data/shop-round -P ${CMAKE_SOURCE_DIR}/tests/rounds/ShopRoundCheck.script)
