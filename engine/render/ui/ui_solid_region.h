#pragma once

#include "engine/ui/ui_layout.h"

namespace pp {

// Where a rectangle or ellipse quad of the interface is fully covered: inside `outer` and outside
// `inner` every pixel centre has a coverage of exactly 1, so those pixels can take the quad's colour
// without working out the shape (and without blending when it is opaque). Both are snapped to
// whole pixels so that the pieces of a quad meet on pixel edges. `inner` may be empty (no hole).
// Inside `clear`, in a border's hole, every pixel centre has a coverage of 0: nothing is drawn there.
struct UiSolidRegion {
    UiRect outer;
    UiRect inner;
    UiRect clear;
    static bool some(const UiRect& r) { return r.max.x > r.min.x && r.max.y > r.min.y; }
    bool empty() const { return !some(outer); }
    bool has_hole() const { return some(inner); }
    bool has_clear() const { return some(clear); }
};

// `radius` is the corner radius of a rectangle (unused for an ellipse), `outline` the border width
// (0 for a filled shape).
UiSolidRegion ui_solid_region(const UiRect& quad, bool ellipse, float radius, float outline);

// The coverage the quad shader gives a point `p` in the quad's own pixels (origin at its corner).
float ui_shape_cover(Vec2 p, Vec2 size, bool ellipse, float radius, float outline);

}  // namespace pp
