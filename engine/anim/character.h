#pragma once

#include "engine/anim/animator_controller.h"
#include "engine/math/vec.h"

namespace pp {

class Engine;
class GameObject;

enum class BodyType { Regular, Slim, Stocky, Tall, Short };
enum class HairStyle { Short, Long, Ponytail, Bun, Buzz, Bald };
// A guard's black mask carries one of these in white.
enum class MaskSymbol { None, Circle, Triangle, Square };

struct CharacterLook {
    BodyType body = BodyType::Regular;
    HairStyle hair = HairStyle::Short;
    Color skin{0.93f, 0.75f, 0.60f, 1.0f};
    Color hair_color{0.12f, 0.08f, 0.06f, 1.0f};
    Color top{0.10f, 0.60f, 0.48f, 1.0f};
    Color bottom{0.10f, 0.55f, 0.44f, 1.0f};
    Color shoes{0.95f, 0.95f, 0.95f, 1.0f};
    MaskSymbol mask = MaskSymbol::None;
    bool pistol = false;

    // A contestant in a bright outfit; the same index always gives the same look, and nearby
    // indices differ.
    static CharacterLook contestant(int index);
    // A guard in a pink suit and a black mask.
    static CharacterLook guard(MaskSymbol symbol, bool pistol = false);
};

// Builds a low-poly humanoid body under `parent`, feet at its origin, facing its +z, and
// returns the body's object. The parent gets an Animator playing the humanoid controller
// unless it has one already (then that one poses this body too: several bodies may hang under
// one animator and be shown one at a time). The body carries a blob shadow.
GameObject& build_character(Engine& engine, GameObject& parent, const CharacterLook& look);

struct DollParts {
    GameObject* body = nullptr;
    // Carries the head's Animator (bool parameters "Forward" and "Backward").
    GameObject* head = nullptr;
};

// The giant doll: a girl in an orange dress, `height` tall, facing the parent's +z. Its head
// turns to face +z on "Forward" and away on "Backward".
DollParts build_doll(Engine& engine, GameObject& parent, float height = 5.0f);
ControllerPtr doll_head_controller();

}  // namespace pp
