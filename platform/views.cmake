# The controls the file pages show their views in: the rich edit with its RTF reader, the picture
# control with its metafile player, the record-length editor, the spin edit and the combo box.
set(_views ${CMAKE_CURRENT_LIST_DIR})
target_sources(orbelane_platform PRIVATE
  ${_views}/RtfReader.h ${_views}/RtfReader.cpp
  ${_views}/RtfTextDocument.h ${_views}/RtfTextDocument.cpp
  ${_views}/WmfReader.h ${_views}/WmfReader.cpp
  ${_views}/WmfPlayer.h ${_views}/WmfPlayer.cpp
  ${_views}/Views_p.h ${_views}/Views_p.cpp
  ${_views}/RichEdit.h ${_views}/RichEdit.cpp
  ${_views}/PictureControl.h ${_views}/PictureControl.cpp
  ${_views}/RecordWrap.h ${_views}/RecordWrap.cpp
  ${_views}/OvcTextFileEditor.h ${_views}/OvcTextFileEditor.cpp
  ${_views}/SpinEdit.h ${_views}/SpinEdit.cpp
  ${_views}/ComboBox.h ${_views}/ComboBox.cpp
  ${_views}/BreakByteText.h ${_views}/BreakByteText.cpp)

orbelane_add_test(platform_rtfreader_test SOURCES ${_views}/RtfReader_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_wmfreader_test SOURCES ${_views}/WmfReader_test.cpp LIBS orbelane_platform)

orbelane_add_fuzzer(platform_rtfreader_fuzz SOURCES ${_views}/RtfReader_fuzz.cpp LIBS orbelane_platform
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/views/rtf_corpus)
orbelane_add_fuzzer(platform_rtftextdocument_fuzz SOURCES ${_views}/RtfTextDocument_fuzz.cpp LIBS orbelane_platform
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/views/rtf_corpus)
orbelane_add_fuzzer(platform_wmfreader_fuzz SOURCES ${_views}/WmfReader_fuzz.cpp LIBS orbelane_platform
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/views/wmf_corpus)
orbelane_add_test(platform_rtftextdocument_test GUI SOURCES ${_views}/RtfTextDocument_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_wmfplayer_test GUI SOURCES ${_views}/WmfPlayer_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_richedit_test GUI SOURCES ${_views}/RichEdit_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_picturecontrol_test GUI SOURCES ${_views}/PictureControl_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_recordwrap_test SOURCES ${_views}/RecordWrap_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_ovctextfileeditor_test GUI SOURCES ${_views}/OvcTextFileEditor_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_spineditcombobox_test GUI SOURCES ${_views}/SpinEditComboBox_test.cpp LIBS orbelane_platform)
