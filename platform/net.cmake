# TCP client sockets: getaddrinfo, MSG_NOSIGNAL, time-outs on the clock.
dash_library(platform_net SOURCES net/TcpSocket.cpp LIBS platform_base)
