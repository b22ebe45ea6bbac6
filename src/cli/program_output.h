// Standard input, output and error of the command-line programs, every read and write checked:
// a read that fails is an error, not an end; a write that fails ends the run with status 1.
#pragma once

#include "calc/report.h"
#include "calc/value_lines.h"

#include <string>
#include <string_view>

namespace vorn {

// Reads standard input as a batch needs it (calc/value_lines.h).
ByteReader standardInputReader();

// Writes to standard output; throws Error (input/output) with the system's reason when a
// write fails (a full disk, a closed pipe).
ReportWriter standardOutputWriter();

// The end of a program: closes standard output (where a deferred write error shows), writes
// err to standard error, and returns status, or 1 with a message when standard output failed
// at the close. program names the program in the message.
int finishProgram(std::string_view program, int status, std::string err);

}  // namespace vorn
