# What the data stores of messages/, phonebook/, calls/ and connection/ share:
# the user-message sink they report through and the file handling that saves
# atomically and keeps unreadable files aside.
dash_library(store_common SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StoreNotifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreFile.cpp
  LIBS platform_base
)
