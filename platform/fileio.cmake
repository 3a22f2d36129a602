target_sources(orbelane_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FileIo.h ${CMAKE_CURRENT_LIST_DIR}/FileIo.cpp)
orbelane_add_test(platform_fileio_test SOURCES FileIo_test.cpp LIBS orbelane_platform)
