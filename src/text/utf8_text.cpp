// UTF-8 repair after the Unicode practice of one U+FFFD per maximal ill-formed subpart.
#include "text/utf8_text.h"

#include <algorithm>

namespace vorn {

namespace {

// Length of the well-formed sequence at the start of bytes, or 0 when it is ill-formed; in
// that case *consumed holds how many bytes the single U+FFFD stands for (at least 1).
std::size_t sequenceLength(std::string_view bytes, std::size_t* consumed)
{
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    *consumed = 1;
    if (lead == 0) {
        return 0;
    }
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            secondLow = 0xA0;  // no overlong forms
        } else if (lead == 0xED) {
            secondHigh = 0x9F;  // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            secondLow = 0x90;
        } else if (lead == 0xF4) {
            secondHigh = 0x8F;  // nothing beyond U+10FFFF
        }
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) {
            return 0;
        }
        const unsigned char low = i == 1 ? secondLow : 0x80;
        const unsigned char high = i == 1 ? secondHigh : 0xBF;
        if (byte(i) < low || byte(i) > high) {
            return 0;
        }
        *consumed = i + 1;
    }
    return length;
}

}  // namespace

std::string repairedUtf8(std::string_view bytes, std::size_t maxCharacters)
{
    std::string text;
    text.reserve(bytes.size() < 256 ? bytes.size() : 256);
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < bytes.size() && characters < maxCharacters) {
        // Runs of plain ASCII (1 to 127) are copied whole, without decoding.
        const std::size_t room = maxCharacters - characters;
        const std::size_t stop = bytes.size() - i < room ? bytes.size() : i + room;
        std::size_t run = i;
        while (run < stop && static_cast<unsigned char>(bytes[run]) - 1u < 0x7Fu) {
            ++run;
        }
        if (run > i) {
            text.append(bytes, i, run - i);
            characters += run - i;
            i = run;
            continue;
        }
        std::size_t consumed = 0;
        const std::size_t length = sequenceLength(bytes.substr(i), &consumed);
        if (length == 0) {
            text += kReplacementCharacter;
            i += consumed;
        } else {
            text.append(bytes, i, length);
            i += length;
        }
        ++characters;
    }
    return text;
}

std::string quotedInput(std::string_view text)
{
    std::string shown = repairedUtf8(text, kQuotedInputCharacters);
    if (repairedUtf8(text, kQuotedInputCharacters + 1).size() > shown.size()) {
        shown += "...";
    }
    return shown;
}

void appendUtf8(std::string& text, char32_t codePoint)
{
    const char32_t c = std::min(codePoint, char32_t{0x10FFFF});
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace vorn
