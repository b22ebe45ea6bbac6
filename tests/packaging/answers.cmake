# Runs PROGRAM OPTION and fails unless it exits 0, prints text matching PATTERN on standard
# output and nothing on standard error.
execute_process(COMMAND ${PROGRAM} ${OPTION} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 20)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ${OPTION} exited with ${status}\nstderr: ${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} ${OPTION} wrote to standard error: ${err}")
endif()
if(NOT out MATCHES "${PATTERN}")
  message(FATAL_ERROR "${PROGRAM} ${OPTION} printed \"${out}\", expected to match \"${PATTERN}\"")
endif()
