# The simulated modem's storage mode (its built-in disk with a SCSI target).
dash_library(modemsim_storage SOURCES ${CMAKE_CURRENT_LIST_DIR}/StorageMode.cpp LIBS platform_devices)
target_link_libraries(modem-sim PRIVATE modemsim_storage)

dash_test(modemsim_storage_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/StorageModeTest.cpp
  LIBS modemsim_storage platform_setup LABELS setup)
