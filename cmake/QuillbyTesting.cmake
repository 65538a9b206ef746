# What every test of the ThreadSanitizer build runs with: the first report fails the test. Qt is not
# built with ThreadSanitizer, so the checker cannot see how Qt orders its own memory (the locks and
# reference counts inside it): what Qt's code reads, writes, allocates and frees through the
# checker's interceptors is not checked (ignore_noninstrumented_modules), while every access our
# code makes stays checked, Qt's frames on its stack or not. tests/support/tsan-qt.supp names the
# few Qt functions whose reports are false all the same.
set(QUILLBY_TSAN_OPTIONS
  "halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan-qt.supp")

# quillby_test(NAME <exe> LABEL unit|widget|gl|web|e2e SOURCES ... [LIBS ...] [QT | QT_CORE] [TSAN]
#              [OWN_DISPLAY] [ENV VAR=VALUE ...] [TIMEOUT seconds])
# One GoogleTest executable. Each of its suites becomes a ctest test with the label, all the
# suite's cases in one process, each case with a home of its own and TIMEOUT seconds (default
# 120). Cases that need a process of their own keep one per case: the end-to-end runs (the whole
# program, started by the case) and OWN_DISPLAY tests.
# QT gives the test a QApplication (offscreen for the widget label, the Xvfb display otherwise);
# QT_CORE a QCoreApplication, for headless tests of code that hands results over through the event
# loop.
# TSAN marks a test of threaded code: it also carries the label `tsan`, and the target
# `quillby_tsan_tests` builds all such tests (the ThreadSanitizer build builds only that target and
# runs `ctest -L tsan`).
# OWN_DISPLAY runs each case on an X server of its own: for tests that read back what the screen
# shows, which the windows of other tests on the shared display would cover. Every e2e test does.
function(quillby_test)
  cmake_parse_arguments(T "QT;QT_CORE;TSAN;OWN_DISPLAY" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(QUILLBY_HEADLESS_ONLY AND NOT T_LABEL STREQUAL "unit")
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The program's run clicks only what a user could, and on a shared display the windows of the
  # runs beside it would cover its controls.
  if(T_LABEL STREQUAL "e2e")
    set(T_OWN_DISPLAY TRUE)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE quillby_test_main_qt)
  elseif(T_QT_CORE)
    target_link_libraries(${T_NAME} PRIVATE quillby_test_main_core)
  else()
    target_link_libraries(${T_NAME} PRIVATE quillby_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  # The tests of the app's widget-free logic, whose links test.sh checks (tests/CMakeLists.txt).
  if("quillby_app_logic" IN_LIST T_LIBS)
    set_property(GLOBAL APPEND PROPERTY QUILLBY_APP_LOGIC_TESTS ${T_NAME})
  endif()
  quillby_warnings(${T_NAME})
  set(env
    "QUILLBY_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "QUILLBY_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "QUILLBY_PROGRAM_DIR=${QUILLBY_PROGRAM_DIR}"
    "QTWEBENGINE_DISABLE_SANDBOX=1"
    "QUILLBY_CASE_TIMEOUT=${T_TIMEOUT}"
    ${T_ENV})
  if(T_LABEL STREQUAL "widget")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(QUILLBY_TSAN)
    list(APPEND env "TSAN_OPTIONS=${QUILLBY_TSAN_OPTIONS}")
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
  set(labels ${T_LABEL})
  if(T_TSAN)
    list(APPEND labels tsan)
    add_dependencies(quillby_tsan_tests ${T_NAME})
  endif()
  if(T_OWN_DISPLAY OR T_LABEL STREQUAL "e2e")
    quillby_test_per_case(${T_NAME} "${emulator}" "${labels}" ${T_TIMEOUT})
  else()
    quillby_test_per_suite(${T_NAME} "${emulator}" "${labels}" ${T_TIMEOUT})
  endif()
endfunction()

# One ctest test per suite, listed when the executable is built.
function(quillby_test_per_suite name emulator labels timeout)
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  string(REPLACE ";" "|" emulator_arg "${emulator}")
  string(REPLACE ";" "|" labels_arg "${labels}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DEXE=$<TARGET_FILE:${name}>" -DNAME=${name} -DOUT=${suites}
      "-DLABELS=${labels_arg}" "-DEMULATOR=${emulator_arg}" -DTIMEOUT=${timeout}
      -P ${PROJECT_SOURCE_DIR}/cmake/QuillbyTestSuites.cmake
    BYPRODUCTS ${suites} VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(CONFIGURE OUTPUT ${include_file} @ONLY CONTENT
    "if(EXISTS [==[@suites@]==])\n  include([==[@suites@]==])\nelse()\n  add_test(@name@_NOT_BUILT @name@_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# One ctest test per case, each in a process of its own.
function(quillby_test_per_case name emulator labels timeout)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  list(GET labels 0 label)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT ${timeout})
  list(LENGTH labels label_count)
  if(label_count GREATER 1)
    # The discovery flattens a list given in PROPERTIES: the second label is set by a script that
    # ctest runs after the discovery script, on the tests it listed.
    set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_tsan_label.cmake)
    file(CONFIGURE OUTPUT ${label_script} @ONLY CONTENT
      "if(DEFINED @name@_TESTS)\n  set_tests_properties(\${@name@_TESTS} PROPERTIES LABELS \"@labels@\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
  endif()
endfunction()
