// Writing a report: one model of columns and rows, four ways of showing it.
#include "calc/report.h"

#include "calc/units.h"
#include "data/csv.h"
#include "data/sha256.h"
#include "text/input_error.h"
#include "text/number_text.h"
#include "text/utf8_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <utility>

namespace vorn {

namespace {

constexpr std::string_view kInterpolation =
    "between table rows: stopping powers log-log linear; ranges through the rows' ranges, shaped "
    "by the integral of 1/S";

std::string headerText(const ReportColumn& column)
{
    return column.unit.empty() ? column.name : column.name + " [" + column.unit + "]";
}

// A number cell as the tables show it (text); csv, tsv and json write every digit needed.
void appendShownNumber(std::string& out, const ReportColumn& column, double value)
{
    if (column.integer) {
        out += decimalsText(value, 0);
    } else {
        out += formatScientific(value);
    }
}

std::string figureName(const ReportFigure& figure)
{
    return figure.unit.empty() ? figure.name : figure.name + " [" + figure.unit + "]";
}

std::vector<std::string> provenanceLines(const Report& report, std::string_view version)
{
    std::vector<std::string> lines;
    lines.push_back(report.program + " " + std::string(version));
    for (const Provenance& p : report.materials) {
        lines.push_back("material: " + p.materialName);
        lines.push_back(
            "density: " + shortestNumberText(p.densityGPerCm3) + " g/cm3" +
            (p.tableDensityGPerCm3
                 ? " (given; the table's: " + shortestNumberText(*p.tableDensityGPerCm3) + " g/cm3)"
                 : ""));
        if (!p.fileName.empty()) {
            lines.push_back("file: " + p.fileName);
        }
        if (p.folder) {
            lines.push_back("folder: " + describeFolder(*p.folder));
        }
        if (!p.sha256.empty()) {
            lines.push_back("sha256: " + p.sha256);
        }
        if (p.computed) {
            lines.push_back("computed from: " + p.computed->composition);
            lines.push_back(
                "mean excitation energy: " + shortestNumberText(p.computed->meanExcitationEv) +
                " eV, " + p.computed->excitationSource);
        }
        lines.push_back("source: " + p.source);
    }
    if (report.interpolated) {
        lines.emplace_back(kInterpolation);
    }
    for (const std::string& note : report.notes) {
        lines.push_back(note);
    }
    for (const ReportFigure& figure : report.figures) {
        lines.push_back(figureName(figure) + ": " + shortestNumberText(figure.value));
    }
    return lines;
}

// Output made in pieces: what is made is handed on whenever about 64 KiB have gathered.
class Out {
public:
    explicit Out(const ReportWriter& write) : m_write(write) { text.reserve(kPiece + 4096); }
    ~Out() = default;
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    // Hands on what has gathered once it is a piece.
    void pass()
    {
        if (text.size() >= kPiece) {
            m_write(text);
            text.clear();
        }
    }
    // Hands on what has gathered and then piece.
    void hand(std::string_view piece)
    {
        if (!text.empty()) {
            m_write(text);
            text.clear();
        }
        m_write(piece);
    }
    void finish()
    {
        if (!text.empty()) {
            m_write(text);
            text.clear();
        }
    }

    std::string text;

private:
    static constexpr std::size_t kPiece = std::size_t{64} << 10;
    const ReportWriter& m_write;
};

// The rows of csv, tsv and json put together in a buffer of their own, written straight into
// and handed on whole when it is full: a batch writes millions of numbers, and appending each
// to the output's string cost a third as much as writing it.
class RowBuffer {
public:
    explicit RowBuffer(Out& out) : m_out(out), m_staged(new char[kBytes + kCellBytes]) {}
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;
    ~RowBuffer() = default;

    // Room for a cell: up to kCellBytes of put(char) and putShortest until the next cell,
    // unchecked (a separator of a few characters, the longest shortest number, a row's end).
    static constexpr std::size_t kCellBytes = 32;
    static_assert(kCellBytes >= std::string_view(",\n    [").size() + kShortestNumberMaxChars + 1);
    void startCell()
    {
        if (m_used + kCellBytes > kBytes) {
            flush();
        }
    }
    void put(char c) { m_staged[m_used++] = c; }
    void putShortest(double value)
    {
        m_used = static_cast<std::size_t>(writeShortestNumber(m_staged.get() + m_used, value) -
                                          m_staged.get());
    }
    // Any text, checked; what is staged stays within kBytes, so a cell's room is still there.
    void put(std::string_view text)
    {
        if (m_used + text.size() > kBytes) {
            flush();
        }
        if (text.size() > kBytes) {
            m_out.hand(text);
            return;
        }
        std::memcpy(m_staged.get() + m_used, text.data(), text.size());
        m_used += text.size();
    }
    // The output's text, for what is written there directly, after what is staged.
    std::string& text()
    {
        flush();
        return m_out.text;
    }
    void flush()
    {
        if (m_used > 0) {
            m_out.hand(std::string_view(m_staged.get(), m_used));
            m_used = 0;
        }
    }

private:
    static constexpr std::size_t kBytes = std::size_t{64} << 10;

    Out& m_out;
    std::unique_ptr<char[]> m_staged;
    std::size_t m_used = 0;
};

// Calls visit(column, cell) for every cell of the report in order.
template <typename Visit>
void forEachCell(const Report& report, Visit&& visit)
{
    const std::size_t width = report.columns.size();
    std::size_t column = 0;
    report.cells.forEachBlock([&](std::span<const double> block) {
        for (const double cell : block) {
            visit(column, cell);
            column = column + 1 == width ? 0 : column + 1;
        }
    });
}

void appendRows(Out& out, const Report& report, char separator)
{
    std::vector<std::string> header;
    for (const ReportColumn& column : report.columns) {
        header.push_back(headerText(column));
    }
    appendCsvRow(out.text, header, separator);
    const std::size_t width = report.columns.size();
    RowBuffer row(out);
    forEachCell(report, [&](std::size_t c, double cell) {
        row.startCell();
        if (c > 0) {
            row.put(separator);
        }
        const ReportColumn& column = report.columns[c];
        if (column.text) {
            appendCsvField(row.text(), report.texts[static_cast<std::size_t>(cell)], separator);
        } else if (std::isnan(cell)) {
            // An empty cell.
        } else if (column.integer) {
            row.put(decimalsText(cell, 0));
        } else {
            row.putShortest(cell);
        }
        if (c + 1 == width) {
            row.put('\n');
            out.pass();
        }
    });
    row.flush();
}

void separated(Out& out, const Report& report, char separator, std::string_view version)
{
    for (const std::string& line : provenanceLines(report, version)) {
        appendCsvComment(out.text, line);
    }
    appendRows(out, report, separator);
}

void appendJsonString(std::string& out, std::string_view text)
{
    constexpr std::string_view kHex = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Opens an object {"name": ..., "unit": ... (null for a pure number); the caller closes it.
void appendNameAndUnit(std::string& out, std::string_view name, std::string_view unit)
{
    out += "{\"name\": ";
    appendJsonString(out, name);
    out += ", \"unit\": ";
    if (unit.empty()) {
        out += "null";
    } else {
        appendJsonString(out, unit);
    }
}

void json(Out& o, const Report& report, std::string_view version)
{
    std::string& out = o.text;
    out += "{\n  \"vorn_version\": ";
    appendJsonString(out, version);
    out += ",\n  \"materials\": [";
    for (std::size_t i = 0; i < report.materials.size(); ++i) {
        const Provenance& p = report.materials[i];
        out += i == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
        appendJsonString(out, p.materialName);
        out += ", \"density_g_per_cm3\": ";
        appendShortestNumber(out, p.densityGPerCm3);
        if (p.tableDensityGPerCm3) {
            out += ", \"table_density_g_per_cm3\": ";
            appendShortestNumber(out, *p.tableDensityGPerCm3);
        }
        if (!p.fileName.empty()) {
            out += ", \"file\": ";
            appendJsonString(out, p.fileName);
            out += ", \"sha256\": ";
            appendJsonString(out, p.sha256);
        }
        if (p.folder) {
            out += ", \"folder\": ";
            appendJsonString(out, folderRoleName(p.folder->role));
            out += ", \"folder_path\": ";
            appendJsonString(out, repairedUtf8(p.folder->path.string()));
        }
        if (p.computed) {
            out += ", \"computed_from\": ";
            appendJsonString(out, p.computed->composition);
            out += ", \"mean_excitation_energy_ev\": ";
            appendShortestNumber(out, p.computed->meanExcitationEv);
            out += ", \"mean_excitation_energy_source\": ";
            appendJsonString(out, p.computed->excitationSource);
        }
        out += ", \"source\": ";
        appendJsonString(out, p.source);
        out += '}';
    }
    out += report.materials.empty() ? "],\n" : "\n  ],\n";
    if (report.interpolated) {
        out += "  \"interpolation\": ";
        appendJsonString(out, kInterpolation);
        out += ",\n";
    }
    out += "  \"notes\": [";
    for (std::size_t i = 0; i < report.notes.size(); ++i) {
        out += i == 0 ? "" : ", ";
        appendJsonString(out, report.notes[i]);
    }
    out += "],\n";
    if (!report.figures.empty()) {
        out += "  \"figures\": [";
        for (std::size_t i = 0; i < report.figures.size(); ++i) {
            const ReportFigure& figure = report.figures[i];
            out += i == 0 ? "" : ", ";
            appendNameAndUnit(out, figure.name, figure.unit);
            out += ", \"value\": ";
            appendShortestNumber(out, figure.value);
            out += '}';
        }
        out += "],\n";
    }
    out += "  \"columns\": [";
    for (std::size_t i = 0; i < report.columns.size(); ++i) {
        out += i == 0 ? "" : ", ";
        appendNameAndUnit(out, report.columns[i].name, report.columns[i].unit);
        out += '}';
    }
    out += "],\n  \"rows\": [";
    const std::size_t width = report.columns.size();
    bool first = true;
    RowBuffer row(o);
    forEachCell(report, [&](std::size_t c, double cell) {
        row.startCell();
        row.put(c > 0 ? ", " : (first ? "\n    [" : ",\n    ["));
        first = false;
        const ReportColumn& column = report.columns[c];
        if (column.text) {
            appendJsonString(row.text(), report.texts[static_cast<std::size_t>(cell)]);
        } else if (std::isnan(cell)) {
            row.put("null");
        } else if (column.integer) {
            row.put(decimalsText(cell, 0));
        } else {
            row.putShortest(cell);
        }
        if (c + 1 == width) {
            row.put(']');
            o.pass();
        }
    });
    row.flush();
    out += report.cells.empty() ? "]\n}\n" : "\n  ]\n}\n";
}

// Characters (code points) of UTF-8 text, for aligning columns.
std::size_t displayWidth(std::string_view text)
{
    std::size_t width = 0;
    for (const char c : text) {
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return width;
}

// The text of a cell as the text output shows it (empty for an empty cell).
void appendShownCell(std::string& out, const Report& report, std::size_t c, double cell)
{
    const ReportColumn& column = report.columns[c];
    if (column.text) {
        out += report.texts[static_cast<std::size_t>(cell)];
    } else if (!std::isnan(cell)) {
        appendShownNumber(out, column, cell);
    }
}

// The width of a cell's text. Four significant digits of a positive number with a
// two-digit exponent are always nine characters, which spares writing the most of them twice.
std::size_t shownWidth(const Report& report, std::size_t c, double cell, std::string& scratch)
{
    const ReportColumn& column = report.columns[c];
    if (!column.text && !column.integer && (cell == 0 || (cell >= 1e-98 && cell <= 9e98))) {
        return 9;
    }
    scratch.clear();
    appendShownCell(scratch, report, c, cell);
    return displayWidth(scratch);
}

void text(Out& o, const Report& report)
{
    std::string& out = o.text;
    for (const Provenance& p : report.materials) {
        out += p.materialName + ", " + plainNumberText(p.densityGPerCm3) + " g/cm3";
        if (p.tableDensityGPerCm3) {
            out += " (density given; the table's is " + plainNumberText(*p.tableDensityGPerCm3) +
                   " g/cm3)";
        }
        if (p.computed) {
            // I to four digits, as line 1 of a computed table gives it.
            out += " (computed from " + p.computed->composition + ", I " +
                   significantText(p.computed->meanExcitationEv, 4) + " eV " +
                   p.computed->excitationSource + ")\n";
        } else {
            // The folder only where it is not the bundled one: a user's table of a bundled
            // name then reads differently from it.
            const std::string folder =
                p.folder && p.folder->role != FolderRole::Bundled
                    ? ", " + std::string(folderRoleName(p.folder->role)) + " folder"
                    : std::string();
            out += p.fileName.empty() ? "\n" : " (" + p.fileName + folder + ")\n";
        }
    }
    const std::size_t width = report.columns.size();
    // Two passes over the cells: their widths, then the aligned lines.
    std::vector<std::size_t> widths(width, 0);
    for (std::size_t c = 0; c < width; ++c) {
        widths[c] = displayWidth(headerText(report.columns[c]));
    }
    std::string scratch;
    forEachCell(report, [&](std::size_t c, double cell) {
        widths[c] = std::max(widths[c], shownWidth(report, c, cell, scratch));
    });
    const auto appendAligned = [&](std::size_t c, std::string_view cell) {
        const std::size_t pad = widths[c] - displayWidth(cell);
        const bool last = c + 1 == width;
        if (c > 0) {
            out += "  ";
        }
        // Numbers right-aligned, texts left-aligned; no spaces at the end of a line.
        if (report.columns[c].text) {
            out += cell;
            if (!last) {
                out.append(pad, ' ');
            }
        } else {
            out.append(pad, ' ');
            out += cell;
        }
        if (last) {
            // An empty last cell leaves only its padding.
            while (!out.empty() && out.back() == ' ') {
                out.pop_back();
            }
            out += '\n';
            o.pass();
        }
    };
    for (std::size_t c = 0; c < width; ++c) {
        appendAligned(c, headerText(report.columns[c]));
    }
    forEachCell(report, [&](std::size_t c, double cell) {
        scratch.clear();
        appendShownCell(scratch, report, c, cell);
        appendAligned(c, scratch);
    });
    for (const std::string& note : report.notes) {
        out += note + "\n";
    }
    for (const ReportFigure& figure : report.figures) {
        out += figure.name + ": " + formatScientific(figure.value);
        out += figure.unit.empty() ? "\n" : " " + figure.unit + "\n";
    }
}

// The folder of temporary files: TMPDIR, else /tmp.
std::string temporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

[[noreturn]] void refuseSpool(const std::string& what, int error)
{
    throw Error(ErrorKind::InputOutput, "the temporary file of the results in " +
                                            temporaryFolder() + " " + what + " (" +
                                            std::generic_category().message(error) + ")");
}

// A file no one else can open and that goes when it is closed: O_TMPFILE, or a unique name
// removed at once where the file system has no O_TMPFILE.
int unnamedTemporaryFile()
{
    const std::string folder = temporaryFolder();
    int file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file >= 0) {
        return file;
    }
    std::string name = folder + "/vorn-results-XXXXXX";
    file = ::mkostemp(name.data(), O_CLOEXEC);
    if (file < 0) {
        refuseSpool("cannot be made", errno);
    }
    ::unlink(name.c_str());
    return file;
}

}  // namespace

ReportCells::ReportCells(ReportCells&& other) noexcept
    : m_memory(std::move(other.m_memory)),
      m_spilled(std::exchange(other.m_spilled, 0)),
      m_file(std::exchange(other.m_file, -1))
{
}

ReportCells& ReportCells::operator=(ReportCells&& other) noexcept
{
    if (this != &other) {
        if (m_file >= 0) {
            ::close(m_file);
        }
        m_memory = std::move(other.m_memory);
        m_spilled = std::exchange(other.m_spilled, 0);
        m_file = std::exchange(other.m_file, -1);
    }
    return *this;
}

ReportCells::ReportCells(const ReportCells& other)
{
    other.forEachBlock([this](std::span<const double> block) {
        for (const double cell : block) {
            push_back(cell);
        }
    });
}

ReportCells& ReportCells::operator=(const ReportCells& other)
{
    if (this != &other) {
        ReportCells copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ReportCells::~ReportCells()
{
    if (m_file >= 0) {
        ::close(m_file);
    }
}

void ReportCells::spill()
{
    if (m_file < 0) {
        m_file = unnamedTemporaryFile();
    }
    const auto* bytes = reinterpret_cast<const char*>(m_memory.data());
    std::size_t left = m_memory.size() * sizeof(double);
    auto offset = static_cast<off_t>(m_spilled * sizeof(double));
    while (left > 0) {
        const ssize_t count = ::pwrite(m_file, bytes, left, offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            refuseSpool("cannot be written", count < 0 ? errno : ENOSPC);
        }
        bytes += count;
        left -= static_cast<std::size_t>(count);
        offset += count;
    }
    m_spilled += m_memory.size();
    m_memory.clear();
}

void ReportCells::forEachBlock(const std::function<void(std::span<const double>)>& visit) const
{
    if (m_spilled > 0) {
        std::vector<double> block(kMemoryCells);
        for (std::size_t done = 0; done < m_spilled;) {
            const std::size_t cells = std::min(kMemoryCells, m_spilled - done);
            auto* bytes = reinterpret_cast<char*>(block.data());
            std::size_t got = 0;
            while (got < cells * sizeof(double)) {
                const ssize_t count = ::pread(m_file, bytes + got, cells * sizeof(double) - got,
                                              static_cast<off_t>(done * sizeof(double) + got));
                if (count < 0 && errno == EINTR) {
                    continue;
                }
                if (count <= 0) {
                    refuseSpool("cannot be read back", count < 0 ? errno : EIO);
                }
                got += static_cast<std::size_t>(count);
            }
            visit(std::span<const double>(block.data(), cells));
            done += cells;
        }
    }
    if (!m_memory.empty()) {
        visit(std::span<const double>(m_memory));
    }
}

void writeReport(const Report& report, OutputFormat format, std::string_view version,
                 const ReportWriter& write)
{
    Out out(write);
    switch (format) {
        case OutputFormat::Text:
            text(out, report);
            break;
        case OutputFormat::Csv:
            separated(out, report, ',', version);
            break;
        case OutputFormat::Tsv:
            separated(out, report, '\t', version);
            break;
        case OutputFormat::Json:
            json(out, report, version);
            break;
    }
    out.finish();
}

std::string formatReport(const Report& report, OutputFormat format, std::string_view version)
{
    std::string all;
    writeReport(report, format, version, [&all](std::string_view piece) { all += piece; });
    return all;
}

std::string formatRows(const Report& report, char separator)
{
    std::string all;
    {
        const ReportWriter write = [&all](std::string_view piece) { all += piece; };
        Out out(write);
        appendRows(out, report, separator);
        out.finish();
    }
    return all;
}

Provenance fileProvenance(const std::filesystem::path& path, const MaterialTable& table,
                          double densityGPerCm3)
{
    const std::string label = path.filename().string();
    std::ifstream file(path, std::ios::binary);
    // One byte more than is hashed, to tell a file that is too large.
    std::string content(kMaxHashedFileBytes + 1, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (file.bad() || (!file && !file.eof())) {
        throw InputError(label, 0, "the file cannot be read");
    }
    content.resize(static_cast<std::size_t>(file.gcount()));
    const bool hashed = content.size() <= kMaxHashedFileBytes;
    return {table.materialName(),
            densityGPerCm3,
            repairedUtf8(label),
            hashed ? sha256Hex(content) : std::string(),
            repairedUtf8(content.substr(0, content.find_first_of("\r\n"))),
            std::nullopt};
}

Report tableReport(const MaterialTable& table, const Provenance& provenance,
                   const Unit& stoppingUnit)
{
    std::vector<int> rows(kTableRows);
    for (int row = 1; row <= kTableRows; ++row) {
        rows[static_cast<std::size_t>(row - 1)] = row;
    }
    return tableReport(table, provenance, stoppingUnit, rows);
}

Report tableReport(const MaterialTable& table, const Provenance& provenance,
                   const Unit& stoppingUnit, const std::vector<int>& rows)
{
    const std::string u(stoppingUnit.symbol);
    Report report;
    report.materials = {provenance};
    report.columns = {{"energy", "MeV"},    {"electronic", u},       {"nuclear", u},
                      {"total", u},         {"csda_range", "g/cm2"}, {"projected_range", "g/cm2"},
                      {"detour_factor", ""}};
    report.interpolated = false;
    const double density = provenance.densityGPerCm3;
    for (const int row : rows) {
        report.cells.insert(
            {table.energy(row),
             fromBase(table.stopping(StoppingKind::Electronic, row), stoppingUnit, density),
             fromBase(table.stopping(StoppingKind::Nuclear, row), stoppingUnit, density),
             fromBase(table.stopping(StoppingKind::Total, row), stoppingUnit, density),
             table.ranges(RangeKind::Csda, row), table.ranges(RangeKind::Projected, row),
             table.detourFactor(row)});
    }
    return report;
}

}  // namespace vorn
