// The test files of the fault tests: contents made from a seed, so that a file read back can be
// told whole (exactly one writer's bytes) from cut off or torn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

// size bytes of lines of letters from seed; every seed gives other bytes at every line.
inline std::string seededContent(std::uint64_t seed, std::size_t size)
{
    std::string text = "seed " + std::to_string(seed) + " size " + std::to_string(size) + "\n";
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    while (text.size() < size) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        text += (text.size() % 64 == 63) ? '\n' : static_cast<char>('a' + (state >> 59));
    }
    text.resize(size);
    return text;
}

// Which of the seeds' contents bytes is, all of it; nothing when it is none of them whole.
inline std::optional<std::uint64_t> wholeContentOf(std::string_view bytes,
                                                   const std::vector<std::uint64_t>& seeds,
                                                   std::size_t size)
{
    for (const std::uint64_t seed : seeds) {
        if (bytes.size() == size && bytes == seededContent(seed, size)) {
            return seed;
        }
    }
    return std::nullopt;
}

}  // namespace vorn::test
