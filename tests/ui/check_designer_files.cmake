# Runs Qt's uic on every .ui layout under pde/ and tests/: uic reads a file as Designer does, so a
# layout it refuses or warns about (an unknown element, a name used twice) could not be edited in
# Designer either. Skipped when uic is not installed.
#   cmake -DUIC=<uic or empty> -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch folder> -P <this>
if(NOT UIC OR NOT EXISTS "${UIC}")
  message("uic not found: Designer layout check skipped")
  return()
endif()

file(GLOB_RECURSE layouts "${SOURCE_DIR}/pde/*.ui" "${SOURCE_DIR}/tests/*.ui")
if(NOT layouts)
  message(FATAL_ERROR "no .ui layouts found under ${SOURCE_DIR}/pde or ${SOURCE_DIR}/tests")
endif()

set(failed 0)
foreach(layout IN LISTS layouts)
  execute_process(COMMAND "${UIC}" "${layout}" -o "${WORK_DIR}/uic-check.h"
    RESULT_VARIABLE result ERROR_VARIABLE messages OUTPUT_QUIET)
  if(NOT result EQUAL 0 OR NOT messages STREQUAL "")
    message("${layout}: uic answered ${result}\n${messages}")
    math(EXPR failed "${failed} + 1")
  else()
    message("${layout}: ok")
  endif()
endforeach()
file(REMOVE "${WORK_DIR}/uic-check.h")
if(failed GREATER 0)
  message(FATAL_ERROR "${failed} layout(s) not accepted by uic")
endif()
