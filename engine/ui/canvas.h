#pragma once

#include "engine/core/component.h"

namespace pp {

// The root of a user-interface tree, scaled from the 1080 × 1920 reference to the window.
// Canvases draw in creation order; a higher sort order draws on top.
class Canvas : public Component {
  public:
    int sort_order = 0;
};

}  // namespace pp
