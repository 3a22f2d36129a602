# File pages and the view builder: opening files into pages, the views of a page and the
# switches between them.
list(APPEND APPLICATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainForm_Pages_p.h
  ${CMAKE_CURRENT_LIST_DIR}/MainForm_Pages.cpp ${CMAKE_CURRENT_LIST_DIR}/MainForm_Views.cpp)
list(APPEND APPLICATION_LIBS orbelane_viewer_control orbelane_image_decoding orbelane_zip_reader)

orbelane_add_test(application_pages_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainForm_Pages_test.h ${CMAKE_CURRENT_LIST_DIR}/MainForm_Pages_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MainForm_Views_test.cpp
  LIBS orbelane_application)
