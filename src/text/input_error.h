// The one shape of every refusal of an input file: which file, which line, what is wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace vorn {

// what() reads "<file>, line <n>: <problem>", or "<file>: <problem>" when line is 0.
class InputError : public std::runtime_error {
public:
    InputError(std::string file, int line, std::string problem);

    const std::string& file() const { return m_file; }
    int line() const { return m_line; }  // 0 when the problem is not on one line
    const std::string& problem() const { return m_problem; }

private:
    std::string m_file;
    int m_line;
    std::string m_problem;
};

}  // namespace vorn
