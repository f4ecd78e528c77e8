# The layers the device set-up helpers use: the installer's key file, the
# named mutex, the storage interface's eject and the mount table.
dash_library(platform_setup SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/registry/InstallerKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/NamedMutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/devices/StorageEjector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/MountTable.cpp
  LIBS platform_devices platform_base)

dash_test(platform_setup_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/InstallerKeyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/StorageEjectorTest.cpp
  LIBS platform_setup
  LABELS setup)
