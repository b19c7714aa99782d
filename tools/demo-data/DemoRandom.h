#pragma once
// A small seeded generator with a fixed algorithm (SplitMix64), so that a seed gives the
// same data set with every compiler and standard library; std::uniform_*_distribution
// is not specified bit for bit.
#include <cstdint>

namespace drevan::demo {

class DemoRandom {
  public:
    explicit DemoRandom(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound); bound > 0. The modulo bias is below 2^-40 for the small
    // bounds used here.
    int below(int bound) { return int(next() % std::uint64_t(bound)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }

  private:
    std::uint64_t m_state;
};

} // namespace drevan::demo
