/*
 * Checks a packer that hands out positions for boxes inside a fixed area, as label textures need.
 * fill() places pseudo-random boxes until one is refused, and the first test verifies bounds,
 * overlap and used area on the result; the others use hand-picked sizes to pin down refusal,
 * clearing and the sharing of rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/ui/shelf_packer.h"

namespace pp {
namespace {

struct Box {
    glm::ivec2 at;
    glm::ivec2 size;
};

bool overlap(const Box& a, const Box& b) {
    // Strict comparisons let boxes touch: one at x = 0 with width 100 and one at x = 100 do not
    // overlap.
    return a.at.x < b.at.x + b.size.x && b.at.x < a.at.x + a.size.x && a.at.y < b.at.y + b.size.y &&
           b.at.y < a.at.y + a.size.y;
}

// Places label-like boxes (any width, one of a few heights) until one is refused.
std::vector<Box> fill(ShelfPacker& packer, int seed) {
    std::vector<Box> placed;
    // Unsigned arithmetic wraps by definition, so a seed gives the same boxes on every run.
    unsigned r = static_cast<unsigned>(seed) * 2654435761u + 1u;
    // The cap only ends the loop for a packer that never refuses: the smallest box covers 20 * 24
    // = 480 pixels, so at most 1092 fit in 1024 by 512.
    for (int i = 0; i < 10000; ++i) {
        r = r * 1664525u + 1013904223u;
        const int heights[] = {24, 37, 50, 66};
        const glm::ivec2 size{20 + static_cast<int>((r >> 8) % 300), heights[(r >> 20) % 4]};
        const auto at = packer.place(size.x, size.y);
        if (!at) {
            break;
        }
        placed.push_back(Box{*at, size});
    }
    return placed;
}

TEST(ShelfPacker, PlacedBoxesStayInsideAndNeverOverlapUntilTheAreaIsFull) {
    for (int seed = 1; seed <= 3; ++seed) {
        ShelfPacker packer(1024, 512);
        const std::vector<Box> placed = fill(packer, seed);
        // Even the largest boxes, 319 by 66, would need 24 to cover the area, so a much earlier
        // refusal fails here.
        ASSERT_GT(placed.size(), 20u);
        long area = 0;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const Box& b = placed[i];
            EXPECT_GE(b.at.x, 0);
            EXPECT_GE(b.at.y, 0);
            EXPECT_LE(b.at.x + b.size.x, 1024);
            EXPECT_LE(b.at.y + b.size.y, 512);
            area += static_cast<long>(b.size.x) * b.size.y;
            for (std::size_t j = 0; j < i; ++j) {
                ASSERT_FALSE(overlap(b, placed[j])) << "boxes " << j << " and " << i << " of seed " << seed;
            }
        }
        EXPECT_GT(area, 1024L * 512L * 3 / 5) << "most of the area used before a refusal";
    }
}

TEST(ShelfPacker, ClearingGivesTheWholeAreaBackAndOversizedBoxesAreRefused) {
    ShelfPacker packer(256, 128);
    EXPECT_FALSE(packer.place(257, 10));
    EXPECT_FALSE(packer.place(10, 129));
    // A zero width is refused too, and none of the three refusals may use up space, as the
    // full-size box next shows.
    EXPECT_FALSE(packer.place(0, 10));
    ASSERT_TRUE(packer.place(256, 128));
    EXPECT_FALSE(packer.place(1, 1)) << "full";
    packer.clear();
    const auto again = packer.place(256, 128);
    ASSERT_TRUE(again);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(*again, (glm::ivec2{0, 0}));
}

TEST(ShelfPacker, LabelsOfOneHeightShareARow) {
    ShelfPacker packer(300, 300);
    const auto a = packer.place(100, 40);
    const auto b = packer.place(100, 40);
    // Slightly lower than the row, yet it must join it rather than open its own.
    const auto c = packer.place(100, 38);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->y, b->y);
    EXPECT_EQ(b->y, c->y);
    EXPECT_EQ(b->x, 100);
    const auto d = packer.place(100, 40);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->y, 40) << "a new row once the first is full";
}

}  // namespace
}  // namespace pp
