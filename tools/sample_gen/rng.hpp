// Deterministic pseudo-random numbers for the sample generator.
//
// Only integer arithmetic is used so that the same seed gives the same
// bytes on every compiler, standard library and CPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pellomar::samplegen {

class SplitMix64 {
  public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, n); 0 when n is 0.
    std::uint64_t below(std::uint64_t n) {
        if (n == 0) {
            return 0;
        }
        const unsigned __int128 wide = static_cast<unsigned __int128>(next()) * n;
        return static_cast<std::uint64_t>(wide >> 64);
    }

    // Uniform in [lo, hi] (inclusive); lo when hi < lo.
    std::int64_t range(std::int64_t lo, std::int64_t hi) {
        if (hi <= lo) {
            return lo;
        }
        return lo + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(hi - lo) + 1));
    }

    // True with probability permille / 1000.
    bool permille(unsigned permille) { return below(1000) < permille; }

    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }

    // An independent stream derived from this one and a salt.
    SplitMix64 fork(std::uint64_t salt) { return SplitMix64(next() ^ (salt * 0xD1B54A32D192ED03ull)); }

  private:
    std::uint64_t state_;
};

// FNV-1a, used to derive seeds from names.
constexpr std::uint64_t hash_text(std::string_view text, std::uint64_t h = 0xCBF29CE484222325ull) {
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

}  // namespace pellomar::samplegen
