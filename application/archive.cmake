# Archive listing: the sortable list view, the rows of ZIP members and the LZH lister.
list(APPEND APPLICATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ExtListView.h ${CMAKE_CURRENT_LIST_DIR}/ExtListView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZipMemberRows.h ${CMAKE_CURRENT_LIST_DIR}/ZipMemberRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LzhLister.h ${CMAKE_CURRENT_LIST_DIR}/LzhLister.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LzhLister_Rows.cpp)
list(APPEND APPLICATION_LIBS orbelane_zip_reader)

orbelane_add_test(application_archive_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExtListView_test.cpp ${CMAKE_CURRENT_LIST_DIR}/ZipMemberRows_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LzhLister_test.cpp
  LIBS orbelane_application orbelane_zip_reader)
if(NOT ORBELANE_FUZZ)
  set_tests_properties(application_archive_test PROPERTIES FIXTURES_REQUIRED archive_fixtures)
  target_include_directories(application_archive_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures/archives)
endif()

# The LZH walk needs no widgets: its fuzz target builds it alone.
orbelane_add_fuzzer(lzh_lister_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LzhLister_fuzz.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/LzhLister.cpp
  LIBS orbelane_platform CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/archives/corpus/lzh)
