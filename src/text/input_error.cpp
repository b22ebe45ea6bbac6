// The message text of a refused input file, and the exit status of each kind of error.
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

int exitStatus(ErrorKind kind)
{
    return kind == ErrorKind::Usage ? 2 : 1;
}

Error::Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), m_kind(kind)
{
}

InputError::InputError(std::string file, int line, std::string problem, ErrorKind kind)
    : Error(kind, messageText(file, line, problem)),
      m_file(std::move(file)),
      m_line(line),
      m_problem(std::move(problem))
{
}

}  // namespace vorn
