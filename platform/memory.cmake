# Zero-filled blocks for whole pictures, mapped on huge pages when large.
target_sources(orbelane_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Memory.h ${CMAKE_CURRENT_LIST_DIR}/Memory.cpp)
orbelane_add_test(platform_memory_test SOURCES Memory_test.cpp LIBS orbelane_platform)
