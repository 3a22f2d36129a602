# Loading a file into the text view, beside iconv decoding the same bytes (bench/jobs/text.sh).
add_executable(text_view_job ${CMAKE_CURRENT_LIST_DIR}/TextViewJob.cpp)
target_link_libraries(text_view_job PRIVATE orbelane_documents)

# The peer: a minimal Qt program with QPlainTextEdit::setPlainText.
add_executable(text_peer ${CMAKE_CURRENT_LIST_DIR}/TextPeer.cpp)
target_link_libraries(text_peer PRIVATE Qt6::Widgets)

# The first screen and Ctrl+End in the real main window, on an X server.
add_executable(text_screen_job ${CMAKE_CURRENT_LIST_DIR}/TextScreenJob.cpp)
target_link_libraries(text_screen_job PRIVATE orbelane_application)
