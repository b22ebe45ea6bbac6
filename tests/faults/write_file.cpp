// vorn_fault_writer: the core's whole-or-nothing writer as a program, for the fault tests to run
// under faults, kill and run many at once.
//   vorn_fault_writer PATH SEED BYTES [--keep] [--repeat N]
// writes the seeded content of BYTES bytes to PATH (N times); exit 0 written, 3 kept (--keep
// found a file there), 1 with the message when it failed.
#include "data/atomic_file.h"
#include "faults/fault_content.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: vorn_fault_writer PATH SEED BYTES [--keep] [--repeat N]\n";
        return 2;
    }
    const std::string path = argv[1];
    const auto seed = std::strtoull(argv[2], nullptr, 10);
    const auto bytes = std::strtoull(argv[3], nullptr, 10);
    vorn::ExistingFile existing = vorn::ExistingFile::Replace;
    long repeat = 1;
    for (int i = 4; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--keep") {
            existing = vorn::ExistingFile::Keep;
        } else if (option == "--repeat" && i + 1 < argc) {
            repeat = std::strtol(argv[++i], nullptr, 10);
        }
    }
    const std::string content = vorn::test::seededContent(seed, bytes);
    try {
        for (long i = 0; i < repeat; ++i) {
            if (!vorn::writeFileWhole(path, content, existing)) {
                std::cerr << path << " exists\n";
                return 3;
            }
        }
    } catch (const vorn::FileWriteError& error) {
        std::cerr << "vorn_fault_writer: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
