# Start-up to the first window: the program beside a minimal Qt Widgets program with the same
# frame, both timed by one preloaded probe (bench/jobs/startup.sh).
add_library(orbelane_startup_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/StartupProbe.cpp)
target_link_libraries(orbelane_startup_probe PRIVATE Qt6::Widgets)
add_executable(orbelane_startup_peer ${CMAKE_CURRENT_LIST_DIR}/StartupPeer.cpp)
target_link_libraries(orbelane_startup_peer PRIVATE Qt6::Widgets)
