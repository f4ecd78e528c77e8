# The serial communications stand-in: termios on a tty or pseudo-terminal.
dash_library(platform_serial SOURCES serial/SerialPort.cpp LIBS platform_base)
