// Writes the fuzzers' seed corpora: material files made with Vorn's writer (a valid table,
// LF and CR line ends, a short file) and a few number texts.
#include "data/material_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void writeSeed(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path reader = folder / "material_reader";
    const std::filesystem::path numbers = folder / "number_text";
    std::filesystem::create_directories(reader);
    std::filesystem::create_directories(numbers);

    const std::string valid = vorn::test::validText();
    writeSeed(reader / "valid_crlf.ke", valid);
    writeSeed(reader / "valid_lf.ke", replaceAll(valid, "\r\n", "\n"));
    writeSeed(reader / "valid_cr.ke", replaceAll(valid, "\r\n", "\r"));
    writeSeed(reader / "short.ke", vorn::test::firstLines(valid, 40));
    writeSeed(reader / "header_only.ke", vorn::test::firstLines(valid, 3));

    const char* texts[] = {"1.000E-03", "100 MeV", "&HFFFF", "&O17", "1e400", "-.5", "1 0 0"};
    int i = 0;
    for (const char* text : texts) {
        writeSeed(numbers / ("text" + std::to_string(i++)), text);
    }
    const double values[] = {0.001, 1.2345, 9.99951, 1.7976931348623157e308, 5e-324, -0.5};
    for (const double value : values) {
        std::string bytes(sizeof value, '\0');
        std::memcpy(bytes.data(), &value, sizeof value);
        writeSeed(numbers / ("double" + std::to_string(i++)), bytes);
    }
    return 0;
}
