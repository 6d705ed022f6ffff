# Runs one fuzz target over each of its seed corpus folders (no mutation),
# with its dictionary (DICT) when it has one: a libFuzzer binary, or the test
# build's replay of the same arguments (testing/fuzz_replay.cpp). A folder that is
# absent is named and skipped; under CI (the CI variable set) it fails the
# run, so a missing install step cannot hide. A dictionary that is named
# must be there.
set(options)
if(DEFINED DICT)
  if(NOT EXISTS "${DICT}")
    message(FATAL_ERROR "dictionary ${DICT} is missing")
  endif()
  list(APPEND options "-dict=${DICT}")
endif()
set(ran 0)
foreach(dir IN LISTS CORPUS)
  if(NOT IS_DIRECTORY "${dir}")
    if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "0"
       AND NOT "$ENV{CI}" STREQUAL "false")
      message(FATAL_ERROR "missing under CI: corpus ${dir}")
    endif()
    message(STATUS "corpus ${dir} is absent: skipped")
    continue()
  endif()
  execute_process(COMMAND "${FUZZER}" -runs=0 ${options} "${dir}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed on corpus ${dir}")
  endif()
  math(EXPR ran "${ran} + 1")
endforeach()
if(ran EQUAL 0)
  message(STATUS "no corpus present for ${FUZZER}")
endif()
