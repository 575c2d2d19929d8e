/*
 * Shared base for physics tests: it builds boxes, a ground and bodies in the test's engine,
 * advances that engine in fixed steps and records the contact callbacks an object receives. A test
 * makes its scene with the make helpers, puts a ContactRecorder on the object it watches, then
 * calls steps and reads the recorded lists. Each report carries the fixed step count at which it
 * came, so a test can check when a contact happened as well as with what.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace pp::testing {

// Counts what the physics step reports to its object, with the step number of each report.
class ContactRecorder : public Component {
  public:
    struct Report {
        std::uint64_t step = 0;
        std::string other;  // the other side's object name
        Collision collision;
    };
    std::vector<Report> enters;
    std::vector<Report> stays;
    std::vector<Report> trigger_entries;
    // Runs after the report has been stored, so a handler that looks at enters already finds this
    // contact there. Left empty, it is skipped.
    std::function<void(const Collision&)> on_enter;

  protected:
    void on_collision_enter(const Collision& c) override {
        enters.push_back(Report{game_object().engine().fixed_step_count(), c.game_object->name(), c});
        if (on_enter) {
            on_enter(c);
        }
    }
    void on_collision_stay(const Collision& c) override {
        stays.push_back(Report{game_object().engine().fixed_step_count(), c.game_object->name(), c});
    }
    void on_trigger_enter(Collider& other) override {
        // A trigger report has no contact data: its collision is left at the defaults, so only
        // step and other tell anything.
        trigger_entries.push_back(
            Report{game_object().engine().fixed_step_count(), other.game_object().name(), {}});
    }
};

// An engine with helpers to make bodies and colliders, stepping one physics step per frame.
class PhysicsTest : public EngineTest {
  protected:
    PhysicsWorld& world() { return engine.system<PhysicsWorld>(); }

    GameObject& make_box(const std::string& name, const Vec3& position, const Vec3& size,
                         GameObject* parent = nullptr) {
        GameObject& g = engine.create_object(name, parent);
        g.transform().set_position(position);
        g.add_component<BoxCollider>().set_size(size);
        return g;
    }
    GameObject& make_ground(float top = 0.0f) {
        // The box is 1 high and centred half a unit below top, which puts its upper face at top:
        // for top 0 it spans y from -1 to 0.
        return make_box("ground", Vec3{0.0f, top - 0.5f, 0.0f}, Vec3{40.0f, 1.0f, 40.0f});
    }
    Rigidbody& make_body(GameObject& g, float mass = 1.0f) {
        Rigidbody& rb = g.add_component<Rigidbody>();
        rb.set_mass(mass);
        return rb;
    }
    // One physics step per frame.
    void steps(int n) { frames(n, static_cast<double>(Engine::fixed_delta_time())); }

    // Counts lines, not occurrences: a warning that holds the text twice adds one.
    std::size_t warnings_containing(const std::string& text) {
        std::size_t n = 0;
        for (const auto& line : engine.log().lines()) {
            if (line.level == LogLevel::Warning && line.text.find(text) != std::string::npos) {
                ++n;
            }
        }
        return n;
    }
    std::size_t warning_count() { return engine.log().texts(LogLevel::Warning).size(); }
};

}  // namespace pp::testing
