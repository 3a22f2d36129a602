# Helpers every folder uses to declare its tests and fuzz targets.

# Each library target turns on moc/uic/rcc for itself.
function(orbelane_library name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# orbelane_add_test(<name> SOURCES ... [LIBS ...] [GUI] [XVFB] [WM] [TIMEOUT s])
#   GUI   the test's main creates a QApplication (offscreen unless XVFB)
#   XVFB  the test runs under its own Xvfb (and openbox with WM) through tests/with-xvfb
# Every test gets LANG, TZ and a private XDG_CONFIG_HOME/HOME, so no test sees the user's settings.
function(orbelane_add_test name)
  if(ORBELANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "GUI;XVFB;WM" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  if(T_GUI OR T_XVFB)
    target_link_libraries(${name} PRIVATE ${T_LIBS} orbelane_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} orbelane_testmain)
  endif()
  target_compile_definitions(${name} PRIVATE
    ORBELANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORBELANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(home ${PROJECT_BINARY_DIR}/testhome/${name})
  if(T_XVFB)
    set(wm "")
    if(T_WM)
      set(wm "--wm")
    endif()
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/with-xvfb ${wm} $<TARGET_FILE:${name}>)
    set(platform xcb)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(platform offscreen)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=UTC;QT_QPA_PLATFORM=${platform};HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/run;ORBELANE_TEST_TMP=${home}/tmp")
  file(MAKE_DIRECTORY ${home}/config ${home}/run ${home}/tmp)
  file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# orbelane_add_fuzzer(<name> SOURCES ... [LIBS ...] CORPUS <dir>)
# The sources define LLVMFuzzerTestOneInput. The normal build makes <name>_replay, a plain
# program that feeds every corpus file to it, registered as a test: a crash file dropped
# into the corpus becomes an ordinary regression test. The fuzz build makes the libFuzzer
# binary <name> and lists it in fuzz_targets.txt for scripts/fuzz.
function(orbelane_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT IS_ABSOLUTE ${F_CORPUS})
    set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS})
  endif()
  if(ORBELANE_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY ORBELANE_FUZZ_TARGETS "${name} $<TARGET_FILE:${name}> ${F_CORPUS}")
  else()
    add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES TIMEOUT 600
      ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=UTC;QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
