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
