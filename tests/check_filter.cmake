# Fails when a GoogleTest filter a suite is registered with selects no test:
# cmake -DEMULATOR=<runner or empty> -DPROGRAM=<test program> -DFILTER=<filter> -P check_filter.cmake
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --gtest_list_tests "--gtest_filter=${FILTER}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${result})")
endif()
# Test names are the indented lines under their suite.
if(NOT "\n${listing}" MATCHES "\n  [^ \r\n]")
  message(FATAL_ERROR "the filter \"${FILTER}\" selects no test of ${PROGRAM}:\n${listing}")
endif()
message(STATUS "the filter \"${FILTER}\" selects tests of ${PROGRAM}")
