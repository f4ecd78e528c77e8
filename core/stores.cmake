# What the data stores of messages/, phonebook/, calls/ and connection/ share:
# the user-message sink they report through and the file handling that saves
# atomically and keeps unreadable files aside.
dash_library(store_common SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StoreNotifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreFile.cpp
  LIBS platform_base
)

# The start-up road makes and loads the stores (core/startup/StoreSteps.cpp)
# and shows their messages through the application object.
target_sources(core_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/AppStoreNotifier.cpp)
target_link_libraries(core_app PUBLIC messages_store phonebook_store calls_store connection_store)

dash_test(core_store_steps_gui_tests OWN_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/GuiTestMain.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/StoreStepsTest.cpp
  LIBS core_app
  LABELS stores gui)
