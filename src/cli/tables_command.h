// vorn-tables as a function: arguments in, output handed on in pieces, messages and the exit
// status out, read by the same option reader as vorn-calc.
#pragma once

#include "calc/report.h"

#include <string>
#include <vector>

namespace vorn {

// Exit status: 0 success, 1 refused data (a composition that makes no material, an existing
// file, a published table that cannot be read) or a failed write, 2 usage error. What out
// throws (standard output cannot be written) ends the run with status 1 and its message.
int runTables(const std::vector<std::string>& arguments, const ReportWriter& out, std::string& err);

}  // namespace vorn
