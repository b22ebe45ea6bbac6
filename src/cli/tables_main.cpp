// vorn-tables: writes the bundled material tables or one computed from a composition, lists the
// materials, and compares the tables with published ones.
#include "cli/program_output.h"
#include "cli/tables_command.h"

#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string err;
    int status = 1;
    try {
        status = vorn::runTables(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                 vorn::standardOutputWriter(), err);
    } catch (const std::exception& failure) {
        err += std::string("vorn-tables: ") + failure.what() + "\n";
        status = 1;
    }
    return vorn::finishProgram("vorn-tables", status, std::move(err));
}
