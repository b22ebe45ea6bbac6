// Reading material table files line by line, all or nothing: every value is parsed into
// scratch storage and reaches the table only when the whole pass has succeeded.
#include "data/material_table.h"
#include "physics/projectiles.h"
#include "text/decimal_text.h"
#include "text/number_text.h"
#include "text/utf8_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vorn {

namespace {

constexpr int kNameLine = 2;
constexpr int kDensityLine = 3;
constexpr std::size_t kRowFields = 7;
// Characters of a field quoted in a message; longer fields are cut.
constexpr std::size_t kQuotedFieldLength = 24;

using RowValues = std::array<double, kRowFields>;

// Whether bytes are well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool isUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;  // the bounds of the second byte
        unsigned char high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (n - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The characters of Windows-1252's bytes 0x80 to 0x9F (0: undefined).
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

[[noreturn]] void fail(std::string_view file, int line, std::string problem)
{
    throw MaterialFileError(std::string(file), line, std::move(problem));
}

// Hands out the text in pieces: a whole buffer at once, or a file a block at a time, so that
// nothing after the last line needed is read.
class ChunkSource {
public:
    virtual ~ChunkSource() = default;
    // The next piece, empty at the end of the text.
    virtual std::string_view next() = 0;
    // Set when the end came from a read error rather than the end of the file.
    virtual bool failed() const { return false; }
};

class BufferSource final : public ChunkSource {
public:
    explicit BufferSource(std::string_view text) : m_text(text) {}
    std::string_view next() override { return std::exchange(m_text, std::string_view{}); }

private:
    std::string_view m_text;
};

#if defined(__unix__) || defined(__APPLE__)
// POSIX open and read: each system call is dear next to parsing 10 kB, and a load makes six
// (open, read, read at the end, close, twice) where a stream makes more.
class FileSource final : public ChunkSource {
public:
    explicit FileSource(const std::filesystem::path& path)
        : m_descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (m_descriptor < 0) {
            m_error = errno;
        }
    }
    ~FileSource() override
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    int error() const { return m_error; }
    std::string_view next() override
    {
        if (m_descriptor < 0 || m_ended) {
            return {};
        }
        for (;;) {
            const ssize_t count = ::read(m_descriptor, m_block.data(), m_block.size());
            if (count > 0) {
                return {m_block.data(), static_cast<std::size_t>(count)};
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                m_error = errno;
            }
            m_ended = true;
            return {};
        }
    }
    bool failed() const override { return m_error != 0; }

private:
    int m_descriptor;
    int m_error = 0;
    bool m_ended = false;
    // A whole table (about 10 kB) fits in one block.
    std::array<char, 16384> m_block;
};
#else
class FileSource final : public ChunkSource {
public:
    explicit FileSource(const std::filesystem::path& path) : m_stream(path, std::ios::binary)
    {
        if (!m_stream.is_open()) {
            m_error = errno;
        }
    }
    bool isOpen() const { return m_stream.is_open(); }
    int error() const { return m_error; }
    std::string_view next() override
    {
        if (!m_stream) {
            return {};
        }
        m_stream.read(m_block.data(), static_cast<std::streamsize>(m_block.size()));
        if (m_stream.bad()) {
            m_error = EIO;
            return {};
        }
        return {m_block.data(), static_cast<std::size_t>(m_stream.gcount())};
    }
    bool failed() const override { return m_error != 0; }

private:
    std::ifstream m_stream;
    int m_error = 0;
    std::array<char, 16384> m_block;
};
#endif

// Line read: a line ends at CR LF, CR or LF; the end is not part of the line.
class LineReader {
public:
    LineReader(ChunkSource& source, std::string_view file) : m_source(source), m_file(file) {}

    // The next line into *text (nullptr: skipped unseen); refuses the file when it has ended.
    // why says what the missing line was needed for.
    void require(std::string* text, std::string_view why)
    {
        if (!next(text)) {
            if (m_source.failed()) {
                fail(m_file, m_line + 1, "the file could not be read to the end of this line");
            }
            std::string problem = "the file ends before this line, ";
            problem += why;
            fail(m_file, m_line + 1, std::move(problem));
        }
    }

    // Number of the line last read.
    int line() const { return m_line; }
    std::string_view file() const { return m_file; }

private:
    bool next(std::string* text)
    {
        if (text != nullptr) {
            text->clear();
        }
        bool started = false;
        std::size_t lineBytes = 0;
        for (;;) {
            if (m_position == m_chunk.size() && !refill()) {
                if (started) {
                    ++m_line;  // a last line without a line end
                }
                return started;
            }
            started = true;
            const char* begin = m_chunk.data() + m_position;
            const char* end = m_chunk.data() + m_chunk.size();
            // The line ends at the first CR or LF, whichever comes first.
            const void* lf = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin));
            const char* p = lf != nullptr ? static_cast<const char*>(lf) : end;
            if (const void* cr = std::memchr(begin, '\r', static_cast<std::size_t>(p - begin))) {
                p = static_cast<const char*>(cr);
            }
            const auto length = static_cast<std::size_t>(p - begin);
            // Skipped lines too: a line that never ends (a hole in a sparse file) is not read
            // on to the end of the file.
            if (lineBytes + length > kMaxLineBytes) {
                fail(m_file, m_line + 1,
                     "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
            }
            lineBytes += length;
            if (text != nullptr) {
                text->append(begin, length);
            }
            m_position += length;
            if (p == end) {
                continue;
            }
            ++m_position;
            ++m_line;
            if (*p == '\r') {
                skipRestOfLineEnd();
            }
            return true;
        }
    }

    // After a CR that ended a line: an LF after it belongs to the same line end, and so does
    // CR LF, the line end of a CR LF file whose line ends were converted once more (a Windows
    // file checked in or sent as text again). A CR not followed by LF still ends a line of its
    // own.
    void skipRestOfLineEnd()
    {
        const std::size_t ahead = available(2);
        if (ahead >= 1 && m_chunk[m_position] == '\n') {
            ++m_position;
        } else if (ahead >= 2 && m_chunk[m_position] == '\r' && m_chunk[m_position + 1] == '\n') {
            m_position += 2;
        }
    }

    // Makes up to count bytes readable from m_position on, joining what is left of the block
    // with the next one where the two bytes of a line end straddle blocks; how many there are.
    std::size_t available(std::size_t count)
    {
        while (m_chunk.size() - m_position < count) {
            std::string joined(m_chunk.substr(m_position));
            const std::string_view next = m_source.next();
            joined.append(next);
            m_joined = std::move(joined);
            m_chunk = m_joined;
            m_position = 0;
            if (next.empty()) {
                break;
            }
        }
        return std::min(count, m_chunk.size() - m_position);
    }

    bool refill()
    {
        m_chunk = m_source.next();
        m_position = 0;
        return !m_chunk.empty();
    }

    ChunkSource& m_source;
    std::string_view m_file;
    std::string_view m_chunk;
    std::size_t m_position = 0;
    int m_line = 0;
    // Where a line end straddled two blocks: the rest of the one and the next, joined.
    std::string m_joined;
};

std::string quoted(std::string_view field)
{
    std::string text = "\"";
    text += repairedUtf8(field, kQuotedFieldLength);
    if (field.size() > kQuotedFieldLength) {
        text += "...";
    }
    text += '"';
    return text;
}

std::string countText(std::size_t count)
{
    return count == 1 ? "1 number" : std::to_string(count) + " numbers";
}

// Spaces and tabs both separate fields: a table pasted through a spreadsheet or aligned in an
// editor has tabs between its columns, and nothing else a tab could mean in a number line.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The numbers of one line. A field ends at a blank, a comma or the line end; blanks around a
// single comma are allowed, so "1, 2" and "1 2" read alike, but two commas in a row leave an
// empty field, which is refused. Keeps the first values.size() numbers and returns how many
// fields there were; every field is checked, kept or not.
template <std::size_t N>
std::size_t readNumbers(std::string_view text, std::array<double, N>& values, std::string_view file,
                        int line)
{
    std::size_t count = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto skipSpaces = [&] {
        while (i < n && isBlank(text[i])) {
            ++i;
        }
    };
    skipSpaces();
    while (i < n) {
        // One scan reads the number; the field must end where the number does.
        const std::size_t start = i;
        if (text[i] == ',') {
            fail(file, line, "a comma without a number before it");
        }
        double value = 0;
        bool tooLarge = false;
        const std::size_t length = readLeadingDecimal(text.substr(start), value, tooLarge);
        i = start + length;
        if (length == 0 || (i < n && !isBlank(text[i]) && text[i] != ',')) {
            while (i < n && !isBlank(text[i]) && text[i] != ',') {
                ++i;
            }
            fail(file, line, quoted(text.substr(start, i - start)) + " is not a number");
        }
        if (tooLarge) {
            fail(file, line, quoted(text.substr(start, length)) + " is too large for a number");
        }
        if (count < N) {
            values[count] = value;
        }
        ++count;
        skipSpaces();
        if (i < n && text[i] == ',') {
            ++i;
            skipSpaces();
        }
    }
    return count;
}

// For a line whose count of numbers is wrong: a comma between two digits is most likely a
// decimal comma (a spreadsheet's export in a locale that writes 2,699), which splits a number.
std::string decimalCommaHint(std::string_view text)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == ',' && digit(text[i - 1]) && digit(text[i + 1])) {
            return "; a comma separates two numbers: decimals are written with a point (2.699, "
                   "not 2,699)";
        }
    }
    return {};
}

double readDensity(const std::string& text, std::string_view file)
{
    std::array<double, 1> density{};
    const std::size_t count = readNumbers(text, density, file, kDensityLine);
    if (count != 1) {
        fail(file, kDensityLine,
             (count == 0 ? std::string("no number") : countText(count)) +
                 " where the density, one number, is expected" + decimalCommaHint(text));
    }
    // Lengths are areal densities divided by it: a density of zero or below makes every
    // range in cm infinite or negative. (Every number read is finite.)
    if (!(density[0] > 0)) {
        fail(file, kDensityLine,
             "the density " + plainNumberText(density[0]) + " g/cm3 is not above zero");
    }
    return density[0];
}

// Whether text is exactly count numbers, for the hint of a message about a misplaced line.
bool holdsNumbers(const std::string& text, std::size_t count)
{
    std::array<double, kRowFields> values{};
    try {
        return readNumbers(text, values, {}, 0) == count;
    } catch (const MaterialFileError&) {
        return false;
    }
}

// An ion's table opens line 1 with "Projectile NAME (": the name is read as users type it.
constexpr std::string_view kProjectileMark = "Projectile ";

TableProjectile readProjectile(std::string_view line, std::string_view file)
{
    TableProjectile projectile;
    if (line.substr(0, kProjectileMark.size()) != kProjectileMark) {
        return projectile;
    }
    const std::string_view rest = line.substr(kProjectileMark.size());
    const std::string_view name = rest.substr(0, rest.find_first_of(" (;"));
    try {
        const physics::Projectile parsed = physics::parseProjectile(name);
        projectile.name = parsed.name;
        projectile.chargeNumber = parsed.chargeNumber;
        projectile.massNumber = parsed.massNumber;
    } catch (const physics::ProjectileNameError& error) {
        fail(file, 1, std::string("line 1 names the table's projectile, but ") + error.what());
    }
    return projectile;
}

// Line 1 without the UTF-8 byte order mark that Windows editors put before a file's first
// character (it would hide an ion's "Projectile" and make its table a proton's). A file in
// UTF-16, as Windows also saves text, has a NUL byte in every character and cannot be read.
std::string_view lineOneText(std::string_view line, std::string_view file)
{
    if (line.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
        return line.substr(kUtf8ByteOrderMark.size());
    }
    if (line.substr(0, 2) == "\xFF\xFE" || line.substr(0, 2) == "\xFE\xFF") {
        fail(file, 1,
             "the file is UTF-16 text (it begins with the byte order mark " +
                 std::string(line[0] == '\xFF' ? "FF FE" : "FE FF") +
                 "); a material table file is plain text: save it as UTF-8 or ASCII");
    }
    return line;
}

// Line 1 the projectile if it names one, line 2 the name, line 3 the density.
MaterialHeader readHeader(LineReader& reader)
{
    MaterialHeader header{};
    std::string line;
    reader.require(&line, "but the name is on line 2");
    header.projectile = readProjectile(lineOneText(line, reader.file()), reader.file());
    reader.require(&line, "but the name is on line 2");
    header.name = tableLineText(line);
    const std::string nameLine = line;
    reader.require(&line, "but the density is on line 3");
    try {
        header.density = readDensity(line, reader.file());
    } catch (const MaterialFileError& error) {
        // A file written without the description line has its density where the name goes.
        if (holdsNumbers(nameLine, 1)) {
            fail(reader.file(), kDensityLine,
                 error.problem() +
                     "; line 2 holds a number, but line 1 is a description, line 2 the name and "
                     "line 3 the density: is line 1 missing?");
        }
        throw;
    }
    return header;
}

// Lines 4 to 6; true when line 6 holds the seven numbers of a row (one heading line too few).
bool skipHeadings(LineReader& reader)
{
    std::string line;
    for (int i = 0; i < 3; ++i) {
        reader.require(&line, "but the table's rows are on lines 7 to 138");
    }
    return holdsNumbers(line, kRowFields);
}

// One row line: seven numbers.
RowValues readRow(const std::string& text, std::string_view file, int line)
{
    RowValues values{};
    const std::size_t count = readNumbers(text, values, file, line);
    if (count == 0) {
        fail(file, line, "an empty line where a row of 7 numbers is expected");
    }
    if (count != kRowFields) {
        fail(file, line, countText(count) + " where 7 are expected" + decimalCommaHint(text));
    }
    return values;
}

constexpr std::array<std::string_view, 3> kStoppingNames{
    "electronic stopping power", "nuclear stopping power", "total stopping power"};

// The rules that later steps take logarithms and quotients on.
void checkRow(const RowValues& values, const RowValues* previous, std::string_view file, int line)
{
    if (!(values[0] > 0)) {
        fail(file, line, "the energy " + plainNumberText(values[0]) + " MeV is not above zero");
    }
    for (std::size_t kind = 0; kind < 3; ++kind) {
        const double stopping = values[kind + 1];
        if (!(stopping > 0)) {
            fail(file, line,
                 "the " + std::string(kStoppingNames[kind]) + " " + plainNumberText(stopping) +
                     " MeV cm2/g is not above zero");
        }
    }
    if (previous != nullptr && !(values[0] > (*previous)[0])) {
        fail(file, line,
             "the energy " + plainNumberText(values[0]) +
                 " MeV is not above the energy of the row before it (" +
                 plainNumberText((*previous)[0]) + " MeV); energies must rise from row to row");
    }
}

MaterialHeader headerPass(ChunkSource& source, std::string_view file)
{
    LineReader reader(source, file);
    return readHeader(reader);
}

double valuesPass(ChunkSource& source, std::string_view file, MaterialTable& table)
{
    LineReader reader(source, file);
    MaterialHeader header = readHeader(reader);
    const bool rowAmongHeadings = skipHeadings(reader);
    std::array<RowValues, kTableRows> rows{};
    std::string line;
    for (int row = 1; row <= kTableRows; ++row) {
        reader.require(&line, rowAmongHeadings
                                  ? "but a material table has 132 rows on lines 7 to 138, after "
                                    "three heading lines; line 6 holds a row: is a heading missing?"
                                  : "but a material table has 132 rows on lines 7 to 138");
        const int lineNumber = reader.line();
        const auto index = static_cast<std::size_t>(row - 1);
        rows[index] = readRow(line, file, lineNumber);
        checkRow(rows[index], row > 1 ? &rows[index - 1] : nullptr, file, lineNumber);
    }
    // Nothing below throws: the table changes only now that the whole pass has succeeded.
    table.setMaterialName(std::move(header.name));
    table.setProjectile(std::move(header.projectile));
    for (int row = 1; row <= kTableRows; ++row) {
        const RowValues& values = rows[static_cast<std::size_t>(row - 1)];
        table.setEnergy(row, values[0]);
        table.setStopping(StoppingKind::Electronic, row, values[1]);
        table.setStopping(StoppingKind::Nuclear, row, values[2]);
        table.setStopping(StoppingKind::Total, row, values[3]);
        table.setRanges(RangeKind::Csda, row, values[4]);
        table.setRanges(RangeKind::Projected, row, values[5]);
        table.setDetourFactor(row, values[6]);
    }
    return header.density;
}

constexpr std::string_view kChangedProblem =
    "the file changed while it was being loaded: this line no longer holds what was read "
    "from it a moment ago";

// Second pass. With check set, the name and every row's numbers must still be those that the
// first pass put into the table.
void textsPass(ChunkSource& source, std::string_view file, MaterialTable& table, bool check)
{
    LineReader reader(source, file);
    std::string line;
    reader.require(&line, "but the name is on line 2");
    lineOneText(line, file);
    reader.require(&line, "but the name is on line 2");
    if (check && tableLineText(line) != table.materialName()) {
        fail(file, kNameLine, std::string(kChangedProblem));
    }
    reader.require(&line, "but the density is on line 3");
    if (check) {
        readDensity(line, file);
    }
    skipHeadings(reader);
    std::array<std::string, kTableRows> texts{};
    for (int row = 1; row <= kTableRows; ++row) {
        reader.require(&line, "but a material table has 132 rows on lines 7 to 138");
        if (check) {
            const int lineNumber = reader.line();
            const RowValues values = readRow(line, file, lineNumber);
            const bool same = values[0] == table.energy(row) &&
                              values[1] == table.stopping(StoppingKind::Electronic, row) &&
                              values[2] == table.stopping(StoppingKind::Nuclear, row) &&
                              values[3] == table.stopping(StoppingKind::Total, row) &&
                              values[4] == table.ranges(RangeKind::Csda, row) &&
                              values[5] == table.ranges(RangeKind::Projected, row) &&
                              values[6] == table.detourFactor(row);
            if (!same) {
                fail(file, lineNumber, std::string(kChangedProblem));
            }
        }
        texts[static_cast<std::size_t>(row - 1)] =
            tableLineText(line, static_cast<std::size_t>(kRowTextLength));
    }
    for (int row = 1; row <= kTableRows; ++row) {
        table.setRowText(row, std::move(texts[static_cast<std::size_t>(row - 1)]));
    }
}

// The file name for messages, repaired to UTF-8 when the name is not.
std::string fileLabel(const std::filesystem::path& path)
{
    const std::filesystem::path name = path.filename();
    return repairedUtf8(name.empty() ? path.string() : name.string());
}

// Opens path and runs pass on it; the file is closed when pass returns or throws.
template <typename Pass>
auto onFile(const std::filesystem::path& path, Pass pass)
{
    const std::string label = fileLabel(path);
    errno = 0;
    FileSource source(path);
    if (!source.isOpen()) {
        std::string problem = "the file cannot be opened";
        if (source.error() != 0) {
            problem += " (" + std::generic_category().message(source.error()) + ")";
        }
        fail(label, 0, std::move(problem));
    }
    try {
        return pass(source, std::string_view(label));
    } catch (const MaterialFileError& error) {
        // A folder opens like a file and fails at its first read.
        if (source.error() == EISDIR) {
            fail(label, 0, "this is a folder, not a material table file");
        }
        throw;
    }
}

}  // namespace

std::string tableLineText(std::string_view bytes, std::size_t maxCharacters)
{
    if (isUtf8(bytes)) {
        return repairedUtf8(bytes, maxCharacters);  // only NUL is replaced
    }
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size() && i < maxCharacters; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char32_t c = b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b;
        if (c == 0) {
            text += kReplacementCharacter;
        } else {
            appendUtf8(text, c);
        }
    }
    return text;
}

MaterialHeader readMaterialHeader(std::string_view content, std::string_view fileLabel)
{
    BufferSource source(content);
    return headerPass(source, fileLabel);
}

double loadTableValues(std::string_view content, std::string_view fileLabel, MaterialTable& table)
{
    BufferSource source(content);
    return valuesPass(source, fileLabel, table);
}

void loadRowTexts(std::string_view content, std::string_view fileLabel, MaterialTable& table)
{
    BufferSource source(content);
    textsPass(source, fileLabel, table, false);
}

void loadCheckedRowTexts(std::string_view content, std::string_view fileLabel, MaterialTable& table)
{
    BufferSource source(content);
    textsPass(source, fileLabel, table, true);
}

MaterialHeader readMaterialHeader(const std::filesystem::path& path)
{
    return onFile(
        path, [](ChunkSource& source, std::string_view file) { return headerPass(source, file); });
}

double loadTableValues(const std::filesystem::path& path, MaterialTable& table)
{
    return onFile(path, [&table](ChunkSource& source, std::string_view file) {
        return valuesPass(source, file, table);
    });
}

void loadRowTexts(const std::filesystem::path& path, MaterialTable& table)
{
    onFile(path, [&table](ChunkSource& source, std::string_view file) {
        textsPass(source, file, table, false);
    });
}

void loadCheckedRowTexts(const std::filesystem::path& path, MaterialTable& table)
{
    onFile(path, [&table](ChunkSource& source, std::string_view file) {
        textsPass(source, file, table, true);
    });
}

}  // namespace vorn
