# The file viewer: a pure core (page cache, line index, text and hex lines, hex search) in its
# own library so that its tests and fuzz target need no widget, and the viewer control on top.
orbelane_library(orbelane_viewed_file
  ${CMAKE_CURRENT_LIST_DIR}/PageCache.h ${CMAKE_CURRENT_LIST_DIR}/PageCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HexLine.h ${CMAKE_CURRENT_LIST_DIR}/HexLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ByteSearch.h ${CMAKE_CURRENT_LIST_DIR}/ByteSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewedFile.h ${CMAKE_CURRENT_LIST_DIR}/ViewedFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewedFile_Lines.cpp ${CMAKE_CURRENT_LIST_DIR}/ViewedFile_Hex.cpp)
target_link_libraries(orbelane_viewed_file PUBLIC orbelane_platform)
list(APPEND VIEWER_LIBS orbelane_viewed_file)

orbelane_add_test(viewer_pagecache_test SOURCES PageCache_test.cpp LIBS orbelane_viewed_file)
orbelane_add_test(viewer_hexline_test SOURCES HexLine_test.cpp LIBS orbelane_viewed_file)
orbelane_add_test(viewer_bytesearch_test SOURCES ByteSearch_test.cpp LIBS orbelane_viewed_file)
orbelane_add_test(viewer_viewedfile_test SOURCES ViewedFile_test.cpp LIBS orbelane_viewed_file)
orbelane_add_fuzzer(viewer_viewedfile_fuzz SOURCES ViewedFile_fuzz.cpp LIBS orbelane_viewed_file
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fileviewer/fuzz_corpus)

list(APPEND VIEWER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/OvcFileViewer.h ${CMAKE_CURRENT_LIST_DIR}/OvcFileViewer.cpp)
orbelane_add_test(viewer_fileviewer_test GUI SOURCES OvcFileViewer_test.cpp LIBS orbelane_viewer_control)
