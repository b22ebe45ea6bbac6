// Text from files and folders made safe for display: valid UTF-8, no NUL characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// bytes as valid UTF-8 of at most maxCharacters characters (code points): each ill-formed
// sequence (its longest valid start, or one byte) and each NUL becomes U+FFFD, which counts
// as one character. NUL is replaced because windows and C strings would end the text there.
std::string repairedUtf8(std::string_view bytes, std::size_t maxCharacters = std::string::npos);

// What a message quotes of a user's input: its first kQuotedInputCharacters characters,
// repaired as above, and "..." where there is more. A refused 100 kB formula is named, not
// repeated.
inline constexpr std::size_t kQuotedInputCharacters = 80;
std::string quotedInput(std::string_view text);

// Appends the code point's UTF-8 bytes to text; one beyond U+10FFFF is written as U+10FFFF.
void appendUtf8(std::string& text, char32_t codePoint);

}  // namespace vorn
