#pragma once

#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "game/glassbridge/glass_type.h"

namespace pp {

class Level_4_Controller;

// One panel of the bridge: its kind, whether it can be chosen now, and its broken copy and
// landing marker, made when the panel is first enabled.
class Level_4_Glass : public Component {
  public:
    glass_type type = glass_type::true_glass;
    bool is_active = false;
    Prefab pref_glass;     // built inactive, so its shards fly only once it is shown
    Prefab pref_pos_jump;  // the landing marker
    Ref<GameObject> break_glass;
    Ref<GameObject> pos_jumping;

    void instantiate_breakGlass();
    // Shows the broken copy and takes the whole panel away (look and collider).
    void shatter();

  protected:
    void start() override;

  private:
    Ref<Level_4_Controller> controller_script;  // nothing reads it
};

}  // namespace pp
