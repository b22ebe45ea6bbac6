// The checked standard streams of vorn-calc and vorn-tables.
#include "cli/program_output.h"

#include "text/input_error.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace vorn {

namespace {

// Writes all of bytes; 0, or the error number of the write that failed.
int writeAll(int descriptor, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count < 0 ? errno : EIO;
        }
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

std::string cannotWrite(int error)
{
    return "standard output cannot be written (" + std::generic_category().message(error) + ")";
}

}  // namespace

ByteReader standardInputReader()
{
    return [](char* buffer, std::size_t size) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, size);
        return count < 0 ? -static_cast<long>(errno) : static_cast<long>(count);
    };
}

ReportWriter standardOutputWriter()
{
    // A closed pipe is a write error with its reason, not a silent end by SIGPIPE; so is a
    // file-size limit (ulimit -f), for standard output and every file the program writes,
    // instead of an end by SIGXFSZ that leaves a cut-off file and no word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return [](std::string_view piece) {
        if (const int error = writeAll(STDOUT_FILENO, piece)) {
            throw Error(ErrorKind::InputOutput, cannotWrite(error));
        }
    };
}

int finishProgram(std::string_view program, int status, std::string err)
{
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR && errno != EBADF) {
        err += std::string(program) + ": " + cannotWrite(errno) + "\n";
        status = 1;
    }
    writeAll(STDERR_FILENO, err);
    return status;
}

}  // namespace vorn
