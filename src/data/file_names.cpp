// Names for files the user saves.
#include "data/file_names.h"

namespace vorn {
namespace {

constexpr std::size_t kMaxStemBytes = 200;

bool refusedInFileName(unsigned char c)
{
    return c < 0x20 || c == 0x7f ||
           std::string_view("/\\:*?\"<>|").find(char(c)) != std::string_view::npos;
}

}  // namespace

std::string proposedFileName(std::string_view materialName, std::string_view extension,
                             std::string_view fallback)
{
    std::string stem;
    for (const char c : materialName) {
        stem += refusedInFileName(static_cast<unsigned char>(c)) ? '_' : c;
    }
    const std::size_t first = stem.find_first_not_of(" .");
    stem = first == std::string::npos ? std::string() : stem.substr(first);
    if (stem.size() > kMaxStemBytes) {
        std::size_t cut = kMaxStemBytes;
        // Back to the first byte of a character: continuation bytes are 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        stem.resize(cut);
    }
    stem.erase(stem.find_last_not_of(" .") + 1);
    return (stem.empty() ? std::string(fallback) : stem) + std::string(extension);
}

std::string withExtension(std::string_view path, std::string_view extension)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return std::string(path) + std::string(extension);
    }
    // What follows the last dot is an extension only where it looks like one ("txt", "mp4",
    // "7z"): a few letters and digits, at least one a letter. A name with a number or a
    // bracket after its dot ("water 1.5", "Carbon (density2.0g_cm3)") has none.
    const std::string_view suffix = name.substr(dot + 1);
    constexpr std::size_t kMaxExtensionLength = 6;
    bool letter = false;
    bool onlyLettersAndDigits = suffix.size() <= kMaxExtensionLength;
    for (const char c : suffix) {
        const bool isLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        letter = letter || isLetter;
        onlyLettersAndDigits = onlyLettersAndDigits && (isLetter || (c >= '0' && c <= '9'));
    }
    return letter && onlyLettersAndDigits ? std::string(path)
                                          : std::string(path) + std::string(extension);
}

std::string fileNameProblem(std::string_view fileName)
{
    constexpr std::size_t kMaxFileNameBytes = 255;
    if (fileName.empty()) {
        return "is empty";
    }
    if (fileName.front() == '.') {
        return "begins with a dot: a hidden file, or a folder's name";
    }
    for (const char c : fileName) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7f) {
            return "holds a character that a file name cannot hold";
        }
    }
    if (fileName.size() > kMaxFileNameBytes) {
        return "is too long: " + std::to_string(fileName.size()) + " bytes, at most " +
               std::to_string(kMaxFileNameBytes);
    }
    return {};
}

}  // namespace vorn
