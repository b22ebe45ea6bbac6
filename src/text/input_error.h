// The one error type of Vorn's front ends, with its kind, and the file-line-problem shape of
// every refusal of an input file.
#pragma once

#include <stdexcept>
#include <string>

namespace vorn {

// What went wrong, which decides the exit status of a program and how a window says it.
enum class ErrorKind {
    Usage,        // the command line (or a value typed into it) cannot be read: exit 2
    Data,         // the request is understood, the data refuse it: exit 1
    InputOutput,  // a file or stream could not be read or written: exit 1
};

// 2 for a usage error, 1 for the others.
int exitStatus(ErrorKind kind);

// An error with its kind; what() is the message without the program's name.
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message);

    ErrorKind kind() const { return m_kind; }

private:
    ErrorKind m_kind;
};

// what() reads "<file>, line <n>: <problem>", or "<file>: <problem>" when line is 0. A data
// error unless told otherwise (a read that failed is an input/output error).
class InputError : public Error {
public:
    InputError(std::string file, int line, std::string problem, ErrorKind kind = ErrorKind::Data);

    const std::string& file() const { return m_file; }
    int line() const { return m_line; }  // 0 when the problem is not on one line
    const std::string& problem() const { return m_problem; }

private:
    std::string m_file;
    int m_line;
    std::string m_problem;
};

}  // namespace vorn
