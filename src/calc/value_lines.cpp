// Reading a batch of values line by line as it arrives, with the number of the line refused.
#include "calc/value_lines.h"

#include "text/decimal_text.h"
#include "text/input_error.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

namespace vorn {

namespace {

constexpr std::size_t kReadBytes = std::size_t{64} << 10;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lowest byte of word equal to c has its high bit set in the result, and no byte below it
// does (a borrow only flags bytes above a byte that matches).
constexpr std::uint64_t bytesEqual(std::uint64_t word, char c)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const std::uint64_t zeroWhereEqual = word ^ (kOnes * static_cast<unsigned char>(c));
    return (zeroWhereEqual - kOnes) & ~zeroWhereEqual & kHighBits;
}

// The first LF or CR in [from, to), or to; eight bytes at a time.
const char* findLineEnd(const char* from, const char* to)
{
    static_assert(std::endian::native == std::endian::little);
    for (; to - from >= 8; from += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, from, sizeof word);
        const std::uint64_t ends = bytesEqual(word, '\n') | bytesEqual(word, '\r');
        if (ends != 0) {
            return from + std::countr_zero(ends) / 8;
        }
    }
    for (; from != to; ++from) {
        if (*from == '\n' || *from == '\r') {
            return from;
        }
    }
    return to;
}

}  // namespace

QuantityLineReader::QuantityLineReader(ByteReader read, Quantity quantity, std::string label)
    : m_read(std::move(read)),
      m_quantity(quantity),
      m_baseUnit(&baseUnit(quantity)),
      m_label(std::move(label))
{
    m_buffer.resize(kMaxValueLineBytes + kReadBytes);
}

bool QuantityLineReader::fill()
{
    if (m_atEnd) {
        return false;
    }
    // Keep the start of an unfinished line at the front, then read after it.
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_end >= kMaxValueLineBytes + (m_started ? 0 : kByteOrderMark.size())) {
        throw InputError(m_label, m_line + 1,
                         "the line is longer than " + std::to_string(kMaxValueLineBytes) +
                             " bytes; a value is a number and a unit");
    }
    for (;;) {
        const long count = m_read(m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (count > 0) {
            m_end += static_cast<std::size_t>(count);
            return true;
        }
        if (count == 0) {
            m_atEnd = true;
            return false;
        }
        const int error = static_cast<int>(-count);
        if (error == EINTR) {
            continue;
        }
        throw InputError(m_label, 0,
                         (m_line > 0 ? "cannot be read after line " + std::to_string(m_line)
                                     : std::string("cannot be read")) +
                             " (" + std::generic_category().message(error) + ")",
                         ErrorKind::InputOutput);
    }
}

bool QuantityLineReader::takeLine(std::string_view& line)
{
    if (!m_started) {
        // More bytes only while those read could still be the start of the mark.
        const auto start = [this] {
            return std::string_view(m_buffer.data() + m_begin, m_end - m_begin);
        };
        while (start().size() < kByteOrderMark.size() &&
               kByteOrderMark.substr(0, start().size()) == start() && fill()) {
        }
        if (start().substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            m_begin += kByteOrderMark.size();
        }
        m_started = true;
    }
    std::size_t searched = m_begin;
    for (;;) {
        if (m_skipLineFeed && m_begin < m_end) {
            if (m_buffer[m_begin] == '\n') {
                ++m_begin;
                searched = std::max(searched, m_begin);
            }
            m_skipLineFeed = false;
        }
        const char* data = m_buffer.data();
        const char* found = findLineEnd(data + searched, data + m_end);
        if (found != data + m_end) {
            const auto at = static_cast<std::size_t>(found - data);
            line = std::string_view(data + m_begin, at - m_begin);
            m_skipLineFeed = *found == '\r';
            m_begin = at + 1;
            return true;
        }
        const std::size_t kept = m_end - m_begin;
        if (!fill()) {
            if (m_begin == m_end) {
                return false;
            }
            line = std::string_view(m_buffer.data() + m_begin, m_end - m_begin);
            m_begin = m_end;
            return true;
        }
        // fill() moved the unfinished line to the front: search on after what was searched.
        searched = m_begin + kept;
    }
}

std::optional<QuantityLine> QuantityLineReader::next()
{
    std::string_view line;
    while (takeLine(line)) {
        ++m_line;
        // Most lines of a batch are a bare number: read as parseQuantity reads it, in the base
        // unit, without its trimming and its look for a unit. (An ion's energy needs its unit.)
        double value = 0;
        if (!m_ionEnergies && readDecimal(line, value) == DecimalRead::Number) {
            return QuantityLine{{value, m_baseUnit}, m_line};
        }
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        try {
            return QuantityLine{
                m_ionEnergies ? parseIonEnergy(line) : parseQuantity(line, m_quantity), m_line};
        } catch (const QuantityError& error) {
            throw InputError(m_label, m_line, error.what(), ErrorKind::Usage);
        }
    }
    return std::nullopt;
}

std::vector<QuantityLine> readQuantityLines(std::string_view text, Quantity quantity,
                                            std::string_view label)
{
    std::size_t position = 0;
    QuantityLineReader reader(
        [&](char* buffer, std::size_t size) {
            const std::size_t count = std::min(size, text.size() - position);
            std::memcpy(buffer, text.data() + position, count);
            position += count;
            return static_cast<long>(count);
        },
        quantity, std::string(label));
    std::vector<QuantityLine> values;
    while (std::optional<QuantityLine> value = reader.next()) {
        values.push_back(*value);
    }
    return values;
}

}  // namespace vorn
