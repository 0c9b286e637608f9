# The match process tests start the built spacetd-server and spacetd programs, so build them first.
if(TARGET test_multiplayer)
  if(TARGET spacetd-server)
    add_dependencies(test_multiplayer spacetd-server)
  endif()
  add_dependencies(test_multiplayer spacetd)
endif()
