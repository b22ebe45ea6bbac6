// The message text of a refused input file.
#include "text/input_error.h"

#include <utility>

namespace vorn {
namespace {

std::string messageText(const std::string& file, int line, const std::string& problem)
{
    std::string text = file;
    if (line > 0) {
        text += ", line ";
        text += std::to_string(line);
    }
    text += ": ";
    text += problem;
    return text;
}

}  // namespace

InputError::InputError(std::string file, int line, std::string problem)
    : std::runtime_error(messageText(file, line, problem)),
      m_file(std::move(file)),
      m_line(line),
      m_problem(std::move(problem))
{
}

}  // namespace vorn
