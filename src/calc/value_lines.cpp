// Reading a batch of values line by line as it arrives, with the number of the line refused.
#include "calc/value_lines.h"

#include "text/input_error.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace vorn {

namespace {

constexpr std::size_t kReadBytes = std::size_t{64} << 10;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

QuantityLineReader::QuantityLineReader(ByteReader read, Quantity quantity, std::string label)
    : m_read(std::move(read)), m_quantity(quantity), m_label(std::move(label))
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
        const char* found = std::find_if(data + searched, data + m_end,
                                         [](char c) { return c == '\n' || c == '\r'; });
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
