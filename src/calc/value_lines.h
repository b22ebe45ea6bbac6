// A list of values, one a line, as a batch of queries arrives on standard input: read as it
// arrives, one line at a time, so that a batch of any length needs the same memory.
#pragma once

#include "calc/units.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A value read from a line, with the line's number (from 1); 0 for a value that did not come
// from a line (a command-line argument).
struct QuantityLine {
    QuantityText quantity;
    int line;
};

// Reads up to size bytes into buffer: the count read, 0 at the end, or minus the error number
// (errno) of a read that failed.
using ByteReader = std::function<long(char* buffer, std::size_t size)>;

// The longest line (bytes, line end excluded) of a batch: a value is a few characters, and a
// stream without line ends (a device, a binary file) is refused here instead of held whole.
inline constexpr std::size_t kMaxValueLineBytes = std::size_t{64} << 10;

// The values of a stream, one a line, read with parseQuantity. Lines end at LF, CR LF or CR;
// blank lines and lines whose first character other than a space or tab is '#' are skipped; a
// UTF-8 byte-order mark at the very start is skipped. A line that is not a quantity, or longer
// than kMaxValueLineBytes, is refused with an InputError naming label, the line's number and
// the problem; a read that fails with an InputError of kind InputOutput that gives the
// system's reason.
class QuantityLineReader {
public:
    QuantityLineReader(ByteReader read, Quantity quantity, std::string label);
    // An ion's energies (quantity Energy): read with parseIonEnergy, a unit on every line.
    void readIonEnergies() { m_ionEnergies = true; }

    // The next value, or nothing at the end of the stream.
    std::optional<QuantityLine> next();

private:
    bool takeLine(std::string_view& line);
    bool fill();  // reads more after what is kept; false at the end

    ByteReader m_read;
    Quantity m_quantity;
    const Unit* m_baseUnit;
    std::string m_label;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;  // the unread bytes are m_buffer[m_begin, m_end)
    std::size_t m_end = 0;
    int m_line = 0;
    bool m_ionEnergies = false;
    bool m_atEnd = false;
    bool m_started = false;       // the byte-order mark has been looked for
    bool m_skipLineFeed = false;  // the last line ended at CR: an LF right after belongs to it
};

// The values of a whole text, as QuantityLineReader reads them.
std::vector<QuantityLine> readQuantityLines(std::string_view text, Quantity quantity,
                                            std::string_view label);

}  // namespace vorn
