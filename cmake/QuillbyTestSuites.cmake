# Run after a test executable is built: lists its GoogleTest suites and writes the ctest file
# that runs each suite in one process (--gtest_filter=Suite.*). Starting a process per case cost
# most of the test run; the cases of a suite still get a home of their own and a time limit each
# (tests/support/TestEnvironment.cpp), and gtest's output names a failing case.
# Input: EXE, NAME, OUT, LABELS and EMULATOR ("|" between list items), TIMEOUT (seconds a case).
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" labels "${LABELS}")
execute_process(COMMAND ${emulator} ${EXE} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME} --gtest_list_tests failed (${result})")
endif()

set(suites)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
  endif()
endforeach()

set(command)
foreach(part IN LISTS emulator)
  string(APPEND command " [==[${part}]==]")
endforeach()
set(content "")
foreach(suite IN LISTS suites)
  # The process's own limit only backs up the per-case one.
  math(EXPR limit "${TIMEOUT} * ${cases_${suite}} + 30")
  string(APPEND content
    "add_test([==[${NAME}/${suite}]==]${command} [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${NAME}/${suite}]==] PROPERTIES LABELS [==[${labels}]==] TIMEOUT ${limit})\n")
endforeach()
file(WRITE "${OUT}" "${content}")
