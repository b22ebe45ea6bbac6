// Reading a batch of values line by line, with the number of the line that is refused.
#include "calc/value_lines.h"

#include "text/input_error.h"

#include <cstring>
#include <string>

namespace vorn {

std::vector<QuantityLine> readQuantityLines(std::string_view text, Quantity quantity,
                                            std::string_view label)
{
    std::vector<QuantityLine> values;
    int lineNumber = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        ++lineNumber;
        const char* begin = text.data() + position;
        const std::size_t rest = text.size() - position;
        const void* lf = std::memchr(begin, '\n', rest);
        std::size_t length =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : rest;
        if (const void* cr = std::memchr(begin, '\r', length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
        }
        const std::string_view line(begin, length);
        position += length;
        if (position < text.size()) {
            // One line end: CR LF, or a lone CR or LF.
            position += text.compare(position, 2, "\r\n") == 0 ? 2 : 1;
        }
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        try {
            values.push_back({parseQuantity(line, quantity), lineNumber});
        } catch (const QuantityError& error) {
            throw InputError(std::string(label), lineNumber, error.what());
        }
    }
    return values;
}

}  // namespace vorn
