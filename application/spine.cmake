# The program's spine: settings, history, the main window and the main block.
list(APPEND APPLICATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ViewKinds.h
  ${CMAKE_CURRENT_LIST_DIR}/Settings.h ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/History.h ${CMAKE_CURRENT_LIST_DIR}/History.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainForm.h ${CMAKE_CURRENT_LIST_DIR}/MainForm.ui
  ${CMAKE_CURRENT_LIST_DIR}/MainForm.cpp ${CMAKE_CURRENT_LIST_DIR}/MainForm_History.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainForm_Tray.cpp ${CMAKE_CURRENT_LIST_DIR}/MainForm_Commands.cpp)
list(APPEND APPLICATION_LIBS orbelane_resources)

orbelane_add_test(application_history_test SOURCES History_test.cpp LIBS orbelane_application)
orbelane_add_test(application_mainform_test GUI SOURCES MainForm_test.cpp LIBS orbelane_application)
orbelane_add_test(application_mainform_xserver_test XVFB SOURCES MainForm_xserver_test.cpp LIBS orbelane_application)

if(NOT ORBELANE_FUZZ)
  add_executable(orbelane ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(orbelane PRIVATE orbelane_application)
  # Every other subsystem library that exists goes into the program.
  foreach(lib orbelane_viewer_control orbelane_image_decoding orbelane_zip_reader orbelane_mail
              orbelane_shell_integration)
    if(TARGET ${lib})
      target_link_libraries(orbelane PRIVATE ${lib})
    endif()
  endforeach()
endif()
