# quillby_test(NAME <exe> LABEL unit|widget|gl|web|e2e SOURCES ... [LIBS ...] [QT] [TSAN]
#              [OWN_DISPLAY] [ENV VAR=VALUE ...] [TIMEOUT seconds])
# One GoogleTest executable; every test case becomes a ctest test with the label, so `ctest -j`
# spreads them. Each test process gets its own temporary HOME and XDG folders (see support/).
# QT gives the test a QApplication (offscreen for the widget label, the Xvfb display otherwise).
# TSAN marks a test of threaded code: its cases also carry the label `tsan`, and the target
# `quillby_tsan_tests` builds all such tests (the ThreadSanitizer build builds only that target and
# runs `ctest -L tsan`).
# OWN_DISPLAY runs each case on an X server of its own: for tests that read back what the screen
# shows, which the windows of other tests on the shared display would cover.
function(quillby_test)
  cmake_parse_arguments(T "QT;TSAN;OWN_DISPLAY" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(QUILLBY_HEADLESS_ONLY AND NOT T_LABEL STREQUAL "unit")
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE quillby_test_main_qt)
  else()
    target_link_libraries(${T_NAME} PRIVATE quillby_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  quillby_warnings(${T_NAME})
  set(env
    "QUILLBY_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "QUILLBY_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "QUILLBY_PROGRAM_DIR=${QUILLBY_PROGRAM_DIR}"
    "QTWEBENGINE_DISABLE_SANDBOX=1"
    ${T_ENV})
  if(T_LABEL STREQUAL "widget")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(QUILLBY_TSAN)
    list(APPEND env "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
  endif()
  if(QUILLBY_SANITIZE)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  # gtest_discover_tests flattens list-valued PROPERTIES, so ENVIRONMENT would keep only its
  # first entry: the variables reach each test (and the discovery run) through `cmake -E env`.
  set(emulator ${CMAKE_COMMAND} -E env ${env})
  if(T_OWN_DISPLAY)
    list(APPEND emulator ${PROJECT_SOURCE_DIR}/tests/support/own-display.sh)
  endif()
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  if(T_TSAN)
    # The discovery flattens a list given in PROPERTIES: the second label is set by a script that
    # ctest runs after the discovery script, on the tests it listed.
    set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_tsan_label.cmake)
    file(CONFIGURE OUTPUT ${label_script} @ONLY CONTENT
      "if(DEFINED ${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABEL};tsan\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
    add_dependencies(quillby_tsan_tests ${T_NAME})
  endif()
endfunction()
