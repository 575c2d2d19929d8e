#pragma once

namespace pp {

// A bridge panel's kind, drawn anew by every preview.
enum class glass_type : int {
    true_glass = 0,   // carries the player
    wrong_glass = 1,  // shatters under the player
};

}  // namespace pp
