# Starting programs and opening files (posix_spawn, xdg-open), and the local
# channel between two copies of a program.
dash_library(platform_shell SOURCES
  shell/Spawn.cpp
  ipc/LocalChannel.cpp
)
dash_test(platform_shell_tests SOURCES tests/ShellTest.cpp LIBS platform_shell LABELS foundation)
