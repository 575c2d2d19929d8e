#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"

namespace pp {

// The broken copy of a panel: when first shown it throws its shards down and out.
class Level_4_GlassBreak : public Component {
  public:
    std::vector<Ref<Rigidbody>> list_glass_parts;
    float speed = 0.0f;
    // Seconds after the shatter when the fallen copy is taken away (0 keeps it for good): its
    // shards are out of sight by then and would only cost physics steps.
    float clear_after = 0.0f;

    void break_glasses();

  protected:
    void start() override;
};

}  // namespace pp
