# quillby_test(NAME <exe> LABEL unit|widget|gl|web|e2e SOURCES ... [LIBS ...] [QT] [ENV VAR=VALUE ...]
#              [TIMEOUT seconds])
# One GoogleTest executable; every test case becomes a ctest test with the label, so `ctest -j`
# spreads them. Each test process gets its own temporary HOME and XDG folders (see support/).
# QT gives the test a QApplication (offscreen for the widget label, the Xvfb display otherwise).
function(quillby_test)
  cmake_parse_arguments(T "QT" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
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
  if(QUILLBY_SANITIZE)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  # ENVIRONMENT is a list; gtest_discover_tests (PRE_TEST) parses its PROPERTIES three times before
  # set_tests_properties sees them, so the separators are escaped for each pass. Without this only
  # the first variable reaches the tests.
  string(REPLACE ";" "\\\\\\\\\\\\\\;" env "${env}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  # gtest_discover_tests flattens a list given in PROPERTIES, so ENVIRONMENT would keep only its
  # first entry: set it from a second include file, run after the discovered tests are defined.
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_environment.cmake)
  file(WRITE ${env_script}
    "if(${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()
