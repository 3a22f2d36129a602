# The control layer: base control, controller and key tables, caret, colours, fixed font, the
# string routines and the exceptions.
target_sources(orbelane_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OvcBase.h ${CMAKE_CURRENT_LIST_DIR}/OvcBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvcCaret.h ${CMAKE_CURRENT_LIST_DIR}/OvcCaret.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvcColors.h ${CMAKE_CURRENT_LIST_DIR}/OvcColors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvcController.h ${CMAKE_CURRENT_LIST_DIR}/OvcController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvcExceptions.h
  ${CMAKE_CURRENT_LIST_DIR}/OvcFixedFont.h ${CMAKE_CURRENT_LIST_DIR}/OvcFixedFont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvcStrings.h ${CMAKE_CURRENT_LIST_DIR}/OvcStrings.cpp)

orbelane_add_test(platform_ovcstrings_test SOURCES OvcStrings_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_ovccontroller_test GUI SOURCES OvcController_test.cpp LIBS orbelane_platform)

# Seeds for the string routines' fuzz target are written here; the inputs fuzzing found worth
# keeping are binary and live in tests/fixtures/ovcstrings/corpus, copied in beside them.
set(ovcstrings_corpus ${CMAKE_CURRENT_BINARY_DIR}/ovcstrings_corpus)
file(MAKE_DIRECTORY ${ovcstrings_corpus})
file(GLOB ovcstrings_found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/ovcstrings/corpus/*)
if(ovcstrings_found)
  file(COPY ${ovcstrings_found} DESTINATION ${ovcstrings_corpus})
endif()
string(ASCII 8 3 32 tabs_head)
string(ASCII 255 5 16 wide_head)
string(ASCII 1 2 9 233 201 letters_head)
file(WRITE ${ovcstrings_corpus}/tabs "${tabs_head}a\tb\t\tcd\tefg")
file(WRITE ${ovcstrings_corpus}/wide_tabs "${wide_head}\t\t\t\t\tabcde")
file(WRITE ${ovcstrings_corpus}/letters "${letters_head}abABab")
orbelane_add_fuzzer(ovcstrings_fuzz SOURCES OvcStrings_fuzz.cpp LIBS orbelane_platform CORPUS ${ovcstrings_corpus})
