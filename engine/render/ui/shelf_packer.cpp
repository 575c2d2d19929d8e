#include "engine/render/ui/shelf_packer.h"

namespace pp {

std::optional<glm::ivec2> ShelfPacker::place(int w, int h) {
    if (w <= 0 || h <= 0 || w > m_width || h > m_height) {
        return std::nullopt;
    }
    // The lowest shelf that takes it, so labels of one size share a shelf; a new shelf rather
    // than one much taller than it while there is room for one.
    auto lowest = [&](int max_height) {
        Shelf* best = nullptr;
        for (Shelf& s : m_shelves) {
            if (s.height >= h && s.height <= max_height && s.used + w <= m_width &&
                (!best || s.height < best->height)) {
                best = &s;
            }
        }
        return best;
    };
    Shelf* best = lowest(h + h / 4 + 2);
    if (!best && m_top + h <= m_height) {
        m_shelves.push_back(Shelf{m_top, h, 0});
        m_top += h;
        best = &m_shelves.back();
    }
    if (!best) {
        best = lowest(m_height);
    }
    if (!best) {
        return std::nullopt;
    }
    const glm::ivec2 at{best->used, best->y};
    best->used += w;
    return at;
}

void ShelfPacker::clear() {
    m_shelves.clear();
    m_top = 0;
}

}  // namespace pp
