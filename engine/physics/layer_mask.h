#pragma once

#include <cstdint>
#include <initializer_list>

namespace pp {

// A set of object layers (0-31), one bit per layer, for ray casts and collision filtering.
struct LayerMask {
    std::uint32_t value = 0xFFFFFFFFu;

    static constexpr LayerMask all() { return LayerMask{0xFFFFFFFFu}; }
    static constexpr LayerMask none() { return LayerMask{0u}; }
    // The mask of one layer; a layer outside 0-31 gives the empty mask.
    static constexpr LayerMask layer(int layer) {
        return layer >= 0 && layer < 32 ? LayerMask{1u << static_cast<unsigned>(layer)} : none();
    }
    static constexpr LayerMask of(std::initializer_list<int> layers) {
        LayerMask m = none();
        for (const int l : layers) {
            m = m | layer(l);
        }
        return m;
    }
    constexpr bool contains(int layer) const {
        return layer >= 0 && layer < 32 && (value & (1u << static_cast<unsigned>(layer))) != 0;
    }
    friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return LayerMask{a.value | b.value}; }
    friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return LayerMask{a.value & b.value}; }
    friend constexpr LayerMask operator~(LayerMask a) { return LayerMask{~a.value}; }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace pp
