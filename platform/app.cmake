# The application object, the settings store and the controls the main window is built from.
target_sources(orbelane_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Application.h ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SysUtils.h ${CMAKE_CURRENT_LIST_DIR}/SysUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryFile_p.h ${CMAKE_CURRENT_LIST_DIR}/RegistryFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Registry.h ${CMAKE_CURRENT_LIST_DIR}/Registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegIniFile.h ${CMAKE_CURRENT_LIST_DIR}/RegIniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageControl.h ${CMAKE_CURRENT_LIST_DIR}/PageControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusBar.h ${CMAKE_CURRENT_LIST_DIR}/StatusBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExplorerButton.h ${CMAKE_CURRENT_LIST_DIR}/ExplorerButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrayIcon.h ${CMAKE_CURRENT_LIST_DIR}/TrayIcon.cpp)

orbelane_add_test(platform_registry_test SOURCES Registry_test.cpp RegistryFile_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_reginifile_test SOURCES RegIniFile_test.cpp SysUtils_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_application_test SOURCES Application_test.cpp LIBS orbelane_platform)
orbelane_add_test(platform_window_controls_test GUI
  SOURCES PageControl_test.cpp StatusBar_test.cpp ExplorerButton_test.cpp TrayIcon_test.cpp LIBS orbelane_platform)

# The fuzz target needs only the pure reader, so it builds it on its own.
orbelane_add_fuzzer(platform_registryfile_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryFile_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/RegistryFile.cpp
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/registry/corpus)
