# The leaderboard tests also drive the board server's logic and the restore tool's conversion
# in-process, and start the built spacetd-boards.
if(TARGET test_leaderboards AND TARGET boards_core)
  target_sources(test_leaderboards PRIVATE ${CMAKE_SOURCE_DIR}/boards/restore/DreamloLoader.cpp)
  target_include_directories(test_leaderboards PRIVATE ${CMAKE_SOURCE_DIR}/boards/restore)
  target_link_libraries(test_leaderboards PRIVATE boards_core)
  add_dependencies(test_leaderboards spacetd-boards)
endif()
