# quillby_test(NAME <exe> LABEL unit|widget|gl|web|e2e SOURCES ... [LIBS ...] [QT] [ENV VAR=VALUE ...]
#              [TIMEOUT seconds] [EXTRA_LABELS label ...])
# One GoogleTest executable; every test case becomes a ctest test with the label, so `ctest -j`
# spreads them. Each test process gets its own temporary HOME and XDG folders (see support/).
# QT gives the test a QApplication (offscreen for the widget label, the Xvfb display otherwise).
function(quillby_test)
  cmake_parse_arguments(T "QT" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV;EXTRA_LABELS" ${ARGN})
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
  # gtest_discover_tests flattens list-valued PROPERTIES, so ENVIRONMENT would keep only its
  # first entry: the variables reach each test (and the discovery run) through `cmake -E env`.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  # A second label cannot pass through PROPERTIES (flattened as above): a ctest include file that
  # runs after discovery sets both on every test the executable listed.
  if(T_EXTRA_LABELS)
    set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake")
    file(WRITE ${labels_file}
      "foreach(t IN LISTS ${T_NAME}_TESTS)\n"
      "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${T_LABEL};${T_EXTRA_LABELS}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
endfunction()
