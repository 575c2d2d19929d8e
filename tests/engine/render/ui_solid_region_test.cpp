/*
 * Holds ui_solid_region against ui_shape_cover pixel by pixel. The first claims whole rectangles:
 * an outer one that is solid except for an optional inner hole, and a clear one where nothing
 * shows; the second gives the cover at a point. The big test checks size, grid and nesting of the
 * rectangles before it samples pixel centres, and the last one lists input for which nothing may
 * be claimed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/ui/ui_solid_region.h"

namespace pp {
namespace {

// Half open, so a point on the edge shared by two neighbours belongs to only one of them.
bool inside(const UiRect& r, Vec2 p) {
    return UiSolidRegion::some(r) && p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y;
}

bool whole_pixels(const UiRect& r) {
    return r.min.x == std::floor(r.min.x) && r.min.y == std::floor(r.min.y) &&
           r.max.x == std::floor(r.max.x) && r.max.y == std::floor(r.max.y);
}

bool holds(const UiRect& a, const UiRect& b) {
    return b.min.x >= a.min.x && b.min.y >= a.min.y && b.max.x <= a.max.x && b.max.y <= a.max.y;
}

// A missing hole counts as zero, so subtracting it takes nothing away from the outer part.
float area(const UiRect& r) {
    return UiSolidRegion::some(r) ? r.size().x * r.size().y : 0.0f;
}

struct Case {
    const char* name;
    UiRect quad;
    bool ellipse;
    float radius;
    float outline;
    // Shares of the quad's area the solid frame and the clear hole must at least reach.
    float min_solid;
    float min_clear;
};

// Every pixel centre the solid part claims must be fully covered by the shape, and every one in
// the clear part not covered at all, also when the interpolated position is a little off.
TEST(UiSolidRegion, SolidPixelsAreFullyCoveredAndClearOnesEmpty) {
    // The shares leave slack for rounding to whole pixels. The largest upright rectangle in an
    // ellipse covers half its box, so the filled circle asks for 0.45. The outlined rectangle of
    // 400 by 300 has a hole of 360 by 260, which is 93600 of 120000 or 0.78, and asks for 0.75.
    const Case cases[] = {
        {"full-screen panel", {{0, 0}, {540, 960}}, false, 0, 0, 0.98f, 0},
        {"panel off the pixel grid", {{10.3f, 20.7f}, {310.6f, 200.2f}}, false, 0, 0, 0.95f, 0},
        {"rounded button", {{130, 775}, {410, 865}}, false, 30, 0, 0.7f, 0},
        {"radius past half the height", {{0, 0}, {300, 40}}, false, 80, 0, 0.75f, 0},
        {"tall rounded panel", {{0, 0}, {90, 400}}, false, 30, 0, 0.75f, 0},
        {"outlined rectangle", {{50, 50}, {450, 350}}, false, 12, 20, 0.05f, 0.75f},
        {"thin border", {{0, 0}, {200, 200}}, false, 0, 1, 0, 0.9f},
        {"filled circle", {{100, 100}, {500, 500}}, true, 0, 0, 0.45f, 0},
        {"flat ellipse", {{0, 0}, {600, 120}}, true, 0, 0, 0.4f, 0},
        {"ring wider than the screen", {{-700, -250}, {1300, 1750}}, true, 0, 750, 0.4f, 0.02f},
        {"rim of a round view", {{36, 456}, {1044, 1464}}, true, 0, 14, 0, 0.45f},
        {"border filling the shape", {{0, 0}, {100, 100}}, true, 0, 80, 0.45f, 0},
    };
    const Vec2 nudges[] = {{0, 0}, {1e-3f, -1e-3f}, {-1e-3f, 1e-3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UiSolidRegion s = ui_solid_region(c.quad, c.ellipse, c.radius, c.outline);
        const float quad_area = c.quad.size().x * c.quad.size().y;
        EXPECT_GE(area(s.outer) - area(s.inner), c.min_solid * quad_area);
        EXPECT_GE(area(s.clear), c.min_clear * quad_area);
        // A thin border may have no solid part at all, which its min_solid of 0 allows.
        if (!s.empty()) {
            EXPECT_TRUE(whole_pixels(s.outer));
            EXPECT_TRUE(holds(c.quad, s.outer));
            if (s.has_hole()) {
                EXPECT_TRUE(whole_pixels(s.inner));
                EXPECT_TRUE(holds(s.outer, s.inner));
            }
        }
        if (s.has_clear()) {
            EXPECT_TRUE(whole_pixels(s.clear));
            EXPECT_TRUE(holds(s.has_hole() ? s.inner : c.quad, s.clear));
        }
        int wrong = 0;
        // Pixel centres sit at whole numbers plus a half: a quad starting at 10.3 is sampled from
        // 10.5 on.
        for (float y = std::floor(c.quad.min.y) + 0.5f; y < c.quad.max.y; y += 1.0f) {
            for (float x = std::floor(c.quad.min.x) + 0.5f; x < c.quad.max.x; x += 1.0f) {
                const Vec2 p{x, y};
                const bool solid = inside(s.outer, p) && !inside(s.inner, p);
                const bool clear = inside(s.clear, p);
                if (!solid && !clear) {
                    continue;
                }
                for (const Vec2& n : nudges) {
                    const float cover =
                        ui_shape_cover(p + n - c.quad.min, c.quad.size(), c.ellipse, c.radius, c.outline);
                    // The comparison is exact, since nearly covered is not good enough for a solid
                    // pixel. Misses are counted, so a bad region gives one failure and not
                    // thousands.
                    if ((solid && cover != 1.0f) || (clear && cover != 0.0f)) {
                        ++wrong;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(UiSolidRegion, NothingSolidWhereTheShapeCannotHoldIt) {
    const struct {
        const char* name;
        UiRect quad;
        bool ellipse;
        float radius;
        float outline;
    } cases[] = {
        {"a few pixels", {{0, 0}, {3, 3}}, false, 0, 0},
        {"negative radius", {{0, 0}, {100, 100}}, false, -5, 0},
        {"not a number", {{0, 0}, {NAN, 100}}, false, 0, 0},
        {"endless outline", {{0, 0}, {100, 100}}, true, 0, INFINITY},
    };
    // The 3 by 3 quad lies right on the grid and still has to yield nothing; the others carry a
    // negative, undefined or endless number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UiSolidRegion s = ui_solid_region(c.quad, c.ellipse, c.radius, c.outline);
        EXPECT_TRUE(s.empty());
        EXPECT_FALSE(s.has_clear());
    }
}

}  // namespace
}  // namespace pp
