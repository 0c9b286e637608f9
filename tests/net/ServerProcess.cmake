# The server-process test in test_platform_net starts the built spacetd-server, so build it first.
if(TARGET spacetd-server AND TARGET test_platform_net)
  add_dependencies(test_platform_net spacetd-server)
endif()
