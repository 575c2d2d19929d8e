#include "engine/render/ui/ui_solid_region.h"

#include <algorithm>
#include <cmath>

namespace pp {

namespace {

// A box around the centre, `half` wide each way, shrunk to whole pixels.
UiRect inside_pixels(Vec2 centre, Vec2 half) {
    return UiRect{Vec2{std::ceil(centre.x - half.x), std::ceil(centre.y - half.y)},
                  Vec2{std::floor(centre.x + half.x), std::floor(centre.y + half.y)}};
}

// Grown to whole pixels.
UiRect outside_pixels(Vec2 centre, Vec2 half) {
    return UiRect{Vec2{std::floor(centre.x - half.x), std::floor(centre.y - half.y)},
                  Vec2{std::ceil(centre.x + half.x), std::ceil(centre.y + half.y)}};
}

bool holds(const UiRect& a, const UiRect& b) {
    return b.min.x >= a.min.x && b.min.y >= a.min.y && b.max.x <= a.max.x && b.max.y <= a.max.y;
}

}  // namespace

UiSolidRegion ui_solid_region(const UiRect& quad, bool ellipse, float radius, float outline) {
    UiSolidRegion out{};
    const Vec2 h = quad.size() * 0.5f;
    const Vec2 c = quad.center();
    if (!(h.x > 2.0f && h.y > 2.0f) || !std::isfinite(h.x + h.y + c.x + c.y) || radius < 0.0f ||
        outline < 0.0f || !std::isfinite(radius + outline)) {
        return out;
    }
    // A pixel of slack past each exact bound keeps rounding in the interpolation on the safe side.
    constexpr float slack = 1.0f;
    Vec2 outer_half;
    Vec2 inner_half{0.0f};
    if (ellipse) {
        // The distance is (|q| - 1) * m with q the point over the half size: the box inside the
        // circle |q| = 1 - (0.5 + slack) / m, and the box around |q| = 1 + (0.5 + slack - outline) / m.
        const float m = std::min(h.x, h.y);
        outer_half = h * (std::max(1.0f - (0.5f + slack) / m, 0.0f) * 0.7071f);
        if (outline > 0.0f) {
            const float rho_in = 1.0f + (0.5f + slack - outline) / m;
            inner_half = h * std::max(rho_in, 0.0f);
        }
    } else {
        // The distance is at most the larger of the per-axis distances to the edges, and equals it
        // where the corners' rounding does not reach; a box inside by the rounding along one axis
        // only stays clear of the corners, so the one along the shorter side leaves more.
        const float r = std::min(radius, std::min(h.x, h.y));
        const float edge = 0.5f + slack;
        const float corner = std::max(r, 0.5f) + slack;
        outer_half = h.x >= h.y ? h - Vec2{corner, edge} : h - Vec2{edge, corner};
        if (outline > 0.0f) {
            inner_half = h - Vec2{outline - 0.5f - slack};
        }
    }
    if (outline > 0.0f) {
        // The hole: the box inside |q| = 1 - (0.5 + slack + outline) / m for an ellipse; for a
        // rectangle, inside its straight edges by the border and the corners' rounding.
        Vec2 clear_half;
        if (ellipse) {
            const float m = std::min(h.x, h.y);
            clear_half = h * (std::max(1.0f - (0.5f + slack + outline) / m, 0.0f) * 0.7071f);
        } else {
            const float r = std::min(radius, std::min(h.x, h.y));
            clear_half = h - Vec2{std::max(r, outline + 0.5f + slack)};
        }
        if (clear_half.x > 0.0f && clear_half.y > 0.0f) {
            out.clear = inside_pixels(c, clear_half);
        }
    }
    if (outer_half.x > 0.0f && outer_half.y > 0.0f) {
        out.outer = inside_pixels(c, outer_half);
        if (outline > 0.0f && inner_half.x > 0.0f && inner_half.y > 0.0f) {
            out.inner = outside_pixels(c, inner_half);
            if (!holds(out.outer, out.inner)) {
                // A border too thin to leave anything solid between its edges.
                out.outer = out.inner = UiRect{};
            }
        }
    }
    if (out.has_clear() && !holds(out.has_hole() ? out.inner : quad, out.clear)) {
        out.clear = UiRect{};
    }
    return out;
}

float ui_shape_cover(Vec2 p, Vec2 size, bool ellipse, float radius, float outline) {
    const Vec2 h = size * 0.5f;
    float d;
    if (ellipse) {
        const Vec2 q = (p - h) / glm::max(h, Vec2{0.001f});
        d = (glm::length(q) - 1.0f) * std::min(h.x, h.y);
    } else {
        const float r = std::min(radius, std::min(h.x, h.y));
        const Vec2 q = glm::abs(p - h) - (h - Vec2{r});
        d = glm::length(glm::max(q, Vec2{0.0f})) + std::min(std::max(q.x, q.y), 0.0f) - r;
    }
    float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
    if (outline > 0.0f) {
        cover *= std::clamp(0.5f + d + outline, 0.0f, 1.0f);
    }
    return cover;
}

}  // namespace pp
