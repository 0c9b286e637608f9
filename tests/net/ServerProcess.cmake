# The server-process tests in test_platform_net and test_platform_netredis start the built spacetd-server, so build it first.
if(TARGET spacetd-server AND TARGET test_platform_net)
  add_dependencies(test_platform_net spacetd-server)
endif()
if(TARGET spacetd-server AND TARGET test_platform_netredis)
  add_dependencies(test_platform_netredis spacetd-server)
endif()
