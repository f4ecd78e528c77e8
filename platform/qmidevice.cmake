# The stand-in for the modem's QMI driver (platform/qmidevice).
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/qmidevice)
