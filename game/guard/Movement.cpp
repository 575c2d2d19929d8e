/*
 * Faces the object 150 degrees about Y at the start, then moves it each frame by the stick's
 * offset.
 */
#include "game/guard/Movement.h"

namespace pp {

void Movement::start() {
    transform().set_local_euler_angles(Vec3{0.0f, 150.0f, 0.0f});
}

void Movement::update() {
    const Input& input = game_object().engine().input();
    const float dt = Time::delta_time();
    walkHor = input.axis("Horizontal") * walkingSpeed * dt;
    walkVer = input.axis("Vertical") * walkingSpeed * dt;
    const Vec3 knob = analog ? analog->transform().local_position() : Vec3{0.0f};
    // The knob moves in the screen's x and y, so its y becomes z here to walk over the ground.
    walking = Vec3{knob.x, 0.0f, knob.y};
    transform().translate(walking * walkingSpeed * dt, Space::Self);
}

}  // namespace pp
