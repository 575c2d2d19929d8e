/*
 * Draws integers and floats from one seeded Mersenne Twister, so equal seeds and equal call orders
 * repeat a run. The draws all go through below, and one extra draw shifts those after it.
 */
#include "engine/core/random.h"

namespace pp {

void RandomGenerator::reseed(std::uint64_t seed) {
    m_seed = seed;
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    m_engine.seed(seq);
}

// n must not be 0. For n = 10 the limit is 4294967290, so the top six values are redrawn.
std::uint32_t RandomGenerator::below(std::uint32_t n) {
    // Rejection sampling keeps every value equally likely (std distributions differ per library).
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % n;
    std::uint32_t r = next();
    while (r >= limit) {
        r = next();
    }
    return r % n;
}

int RandomGenerator::range(int a, int b) {
    // Returns without a draw, and keeps a zero span from below.
    if (a == b) {
        return a;
    }
    if (a < b) {
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
        return static_cast<int>(a + static_cast<std::int64_t>(below(span)));
    }
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(a) - b);
    return static_cast<int>(a - static_cast<std::int64_t>(below(span)));
}

float RandomGenerator::value() {
    // 2^24 + 1 equally spaced values, both ends included.
    constexpr std::uint32_t steps = 1u << 24;
    return static_cast<float>(below(steps + 1)) / static_cast<float>(steps);
}

float RandomGenerator::range(float a, float b) {
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    const float v = lo + (hi - lo) * value();
    return v > hi ? hi : v;
}

}  // namespace pp
