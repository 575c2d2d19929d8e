#pragma once

#include <cstdint>
#include <random>

namespace pp {

// The run's one random generator. Integer draws exclude the upper bound; float draws include
// both bounds. Reversed bounds draw from the same span (an int draw from a to b with a > b gives
// a value in (b, a]).
class RandomGenerator {
  public:
    explicit RandomGenerator(std::uint64_t seed = 0) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t seed() const { return m_seed; }

    int range(int a, int b);
    float range(float a, float b);
    // A float in [0, 1].
    float value();

  private:
    std::uint32_t next() { return static_cast<std::uint32_t>(m_engine()); }
    std::uint32_t below(std::uint32_t n);
    std::mt19937 m_engine;
    std::uint64_t m_seed = 0;
};

}  // namespace pp
