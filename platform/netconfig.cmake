# Address configuration of the modem's network adapter when its session
# comes up: busybox's udhcpc with our own lease script applying it with ip.
dash_library(platform_netconfig SOURCES netconfig/NetConfig.cpp LIBS platform_shell)
dash_test(platform_netconfig_tests SOURCES tests/NetConfigTest.cpp LIBS platform_netconfig LABELS ndis TIMEOUT 120)
