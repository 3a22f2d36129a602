# The program's spine: settings, history, the main window and the main block.
list(APPEND APPLICATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ViewKinds.h
  ${CMAKE_CURRENT_LIST_DIR}/Settings.h ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/History.h ${CMAKE_CURRENT_LIST_DIR}/History.cpp)

orbelane_add_test(application_history_test SOURCES History_test.cpp LIBS orbelane_application)
