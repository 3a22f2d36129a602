# The base viewer: painting and scrolling, caret, keys and mouse, search, copy and print lines.
list(APPEND VIEWER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ViewerTypes.h
  ${CMAKE_CURRENT_LIST_DIR}/OvcBaseViewer.h
  ${CMAKE_CURRENT_LIST_DIR}/OvcBaseViewer_p.h
  ${CMAKE_CURRENT_LIST_DIR}/OvcBaseViewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvcBaseViewer_Paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvcBaseViewer_Caret.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvcBaseViewer_Search.cpp)

orbelane_add_test(viewer_baseviewer_test GUI
  SOURCES OvcBaseViewer_test.cpp OvcBaseViewer_Caret_test.cpp OvcBaseViewer_Search_test.cpp
  LIBS orbelane_viewer_control)
orbelane_add_test(viewer_baseviewer_x11_test XVFB WM
  SOURCES OvcBaseViewer_x11_test.cpp
  LIBS orbelane_viewer_control)
