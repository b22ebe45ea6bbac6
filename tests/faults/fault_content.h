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

// size bytes from seed: a line naming both, then a 4 KiB block of lines of letters made from
// the seed, over and over. Other seeds give other bytes in every block, so a file torn between
// two writers matches neither.
inline std::string seededContent(std::uint64_t seed, std::size_t size)
{
    std::string block(4096, '\n');
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (std::size_t i = 0; i < block.size(); ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        if (i % 64 != 63) {
            block[i] = static_cast<char>('a' + (state >> 59));
        }
    }
    std::string text = "seed " + std::to_string(seed) + " size " + std::to_string(size) + "\n";
    text.reserve(size + block.size());
    while (text.size() < size) {
        text += block;
    }
    text.resize(size);
    return text;
}

// Which of the seeds' contents bytes is, all of it; nothing when it is none of them whole. The
// first line names the seed to compare with.
inline std::optional<std::uint64_t> wholeContentOf(std::string_view bytes,
                                                   const std::vector<std::uint64_t>& seeds,
                                                   std::size_t size)
{
    for (const std::uint64_t seed : seeds) {
        const std::string head = "seed " + std::to_string(seed) + " size ";
        if (bytes.size() == size && bytes.substr(0, head.size()) == head &&
            bytes == seededContent(seed, size)) {
            return seed;
        }
    }
    return std::nullopt;
}

}  // namespace vorn::test
