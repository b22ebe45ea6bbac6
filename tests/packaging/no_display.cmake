# Runs PROGRAM without a display and fails unless it exits 1, says on standard error that there
# is no display, and prints nothing on standard output.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 20)
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "${PROGRAM} exited with ${status}, expected 1\nstderr: ${err}")
endif()
if(NOT err MATCHES "^vorn: no display to open the windows on: neither DISPLAY nor WAYLAND_DISPLAY")
  message(FATAL_ERROR "${PROGRAM} wrote \"${err}\" on standard error")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} printed \"${out}\" on standard output")
endif()
