#pragma once

#include <optional>
#include <vector>

#include "engine/math/vec.h"

namespace pp {

// Places rectangles in a fixed area row by row ("shelves"), for the labels' shared texture.
// Nothing is freed one by one: when the area is full the owner clears it and places again what
// it still needs.
class ShelfPacker {
  public:
    ShelfPacker(int width, int height) : m_width(width), m_height(height) {}
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The bottom left corner of a free w × h area, or none when there is no room.
    std::optional<glm::ivec2> place(int w, int h);
    void clear();

  private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int used = 0;  // width taken from the left
    };
    int m_width;
    int m_height;
    int m_top = 0;  // first row above every shelf
    std::vector<Shelf> m_shelves;
};

}  // namespace pp
