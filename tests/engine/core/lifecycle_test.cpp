/*
 * Pins down when the engine calls a component's moments and what happens to objects as they are
 * created, hidden, disabled and destroyed. Recorder writes each moment it gets into the fixture's
 * journal as label.moment, and tests compare that journal with the exact sequence expected,
 * clearing it between phases. Other tests count physics steps, follow scaled and unscaled time,
 * and check that handles to destroyed objects read null. The expected sequences depend on a fixed
 * step of 0.02 s, with leftover time carried over to the next frame.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

// Records every moment it receives, with its own label, into a shared journal.
class Recorder : public Component {
  public:
    // Has to point at a journal before the first moment arrives, because note writes through it.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    // Optional hooks, each run right after its moment is noted, so whatever a hook causes shows up
    // later in the journal.
    std::function<void(Recorder&)> on_awake;
    std::function<void(Recorder&)> on_start;
    std::function<void(Recorder&)> on_update;

  protected:
    void note(const char* moment) { journal->push_back(label + "." + moment); }
    void awake() override {
        note("awake");
        if (on_awake)
            on_awake(*this);
    }
    void on_enable() override { note("enable"); }
    void start() override {
        note("start");
        if (on_start)
            on_start(*this);
    }
    void update() override {
        note("update");
        if (on_update)
            on_update(*this);
    }
    void late_update() override { note("late"); }
    void fixed_update() override { note("fixed"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
};

class LifecycleTest : public EngineTest {
  protected:
    // Call it inside build: awake waits until the builder returns, which leaves time to set
    // journal and label after the component is added.
    Recorder& add(GameObject& g, const std::string& label) {
        auto& r = g.add_component<Recorder>();
        r.journal = &journal;
        r.label = label;
        return r;
    }
    std::vector<std::string> journal;
};

TEST_F(LifecycleTest, FirstFrameRunsStartBeforeStepsThenFixedUpdateLate) {
    build([&] { add(engine.create_object("a"), "a"); });
    // Awake and enable come as build ends, before any frame has run.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.awake", "a.enable"}));
    journal.clear();
    // 0.02 s frame: exactly one physics step.
    engine.frame(0.02);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.fixed", "a.update", "a.late"}));
}

TEST_F(LifecycleTest, BuiltObjectsWakeAfterTheBuilderWiredThem) {
    int seen = -1;
    build([&] {
        auto& r = add(engine.create_object("a"), "a");
        // seen becomes 1 only if awake runs after the label is changed below.
        r.on_awake = [&](Recorder& self) { seen = self.label == "wired" ? 1 : 0; };
        r.label = "wired";
    });
    EXPECT_EQ(seen, 1);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndStartsBeforeItsFirstStep) {
    GameObject* g = nullptr;
    build([&] {
        g = &engine.create_object("late");
        add(*g, "late");
        g->set_active(false);
    });
    frames(3);
    EXPECT_TRUE(journal.empty());
    g->set_active(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"late.awake", "late.enable"}));
    journal.clear();
    engine.frame(0.02);
    EXPECT_EQ(journal.front(), "late.start");
    // Deactivating again disables; reactivating enables without a second awake or start.
    journal.clear();
    g->set_active(false);
    g->set_active(true);
    // Frame time so far is 0.05 + 0.02 + 0.005 = 0.075 s: three steps are used up and the fourth
    // is due at 0.08.
    engine.frame(0.005);  // too short for a physics step
    EXPECT_EQ(journal, (std::vector<std::string>{"late.disable", "late.enable", "late.update", "late.late"}));
}

TEST_F(LifecycleTest, ChildOfInactiveParentGetsNothingUntilTheParentIsActive) {
    GameObject* parent = nullptr;
    build([&] {
        parent = &engine.create_object("parent");
        GameObject& child = engine.create_object("child", parent);
        add(child, "child");
        parent->set_active(false);
    });
    frames(2);
    EXPECT_TRUE(journal.empty());
    // The child's own flag stays on; only the parent's state holds it back.
    EXPECT_FALSE(parent->transform().child(0)->active_in_hierarchy());
    EXPECT_TRUE(parent->transform().child(0)->active_self());
    parent->set_active(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"child.awake", "child.enable"}));
}

TEST_F(LifecycleTest, ObjectsMadeDuringUpdateStartNextFrameAndUpdateInCreationOrder) {
    build([&] {
        auto& spawner = add(engine.create_object("spawner"), "s");
        spawner.on_update = [&](Recorder& self) {
            // Spawns in the first frame only, or every update would add another object.
            if (engine.frame_count() == 1) {
                build([&] { add(engine.create_object("spawned"), "n"); });
            }
            (void)self;
        };
        add(engine.create_object("b"), "b");
    });
    journal.clear();
    engine.frame(0.01);  // no physics step at 0.01 s
    // The nested build wakes n at once, in the middle of the s update, but its start, update and
    // late update wait for the next frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"s.start", "b.start", "s.update", "n.awake", "n.enable",
                                                 "b.update", "s.late", "b.late"}));
    journal.clear();
    engine.frame(0.005);
    // 0.01 + 0.005 is still short of 0.02, so there is no fixed update here either.
    EXPECT_EQ(journal, (std::vector<std::string>{"n.start", "s.update", "b.update", "n.update", "s.late",
                                                 "b.late", "n.late"}));
}

TEST(EngineFrames, TheNewestLiveEngineIsCurrentWhateverOrderTheyEndIn) {
    EngineOptions o;
    o.seed = 1;
    auto first = std::make_unique<Engine>(o);
    auto second = std::make_unique<Engine>(o);
    EXPECT_EQ(&Engine::current(), second.get());
    // Replacing the older engine leaves the newest current.
    first = std::make_unique<Engine>(o);
    EXPECT_EQ(&Engine::current(), first.get());
    first.reset();
    EXPECT_EQ(&Engine::current(), second.get());
    second.reset();
    EXPECT_EQ(Engine::current_or_null(), nullptr);
}

TEST(EngineFrames, PhysicsStepsPerFrameFollowTheAccumulatedTime) {
    // Steps are total time over 0.02 s, whole steps only: 60 frames of 1/60 s make 1 s and 50
    // steps, 4 of 0.05 s make 10, and 19 of 0.001 s reach just 0.019 s, so none.
    const struct {
        double dt;
        int frames;
        std::uint64_t steps;
    } cases[] = {{1.0 / 60.0, 60, 50}, {0.02, 10, 10}, {0.05, 4, 10}, {0.001, 19, 0}};
    for (const auto& c : cases) {
        EngineOptions o;
        o.seed = 1;
        // A new engine for each case, so neither leftover time nor the step count carries over.
        Engine fresh(o);
        for (int i = 0; i < c.frames; ++i) {
            fresh.frame(c.dt);
        }
        EXPECT_EQ(fresh.fixed_step_count(), c.steps) << "dt " << c.dt;
    }
}

TEST_F(LifecycleTest, TimeScaleScalesFrameTimeAndPhysicsSteps) {
    engine.set_time_scale(0.5f);
    frames(60);
    EXPECT_NEAR(engine.time(), 0.5, 1e-6);
    EXPECT_NEAR(engine.unscaled_time(), 1.0, 1e-6);
    // 1 s of frames at half scale is 0.5 s of game time, or 25 steps of 0.02 s.
    EXPECT_EQ(engine.fixed_step_count(), 25u);
    engine.set_time_scale(0.0f);
    frames(10);
    EXPECT_NEAR(engine.time(), 0.5, 1e-6);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadNull) {
    GameObject* g = nullptr;
    GameObject* child = nullptr;
    build([&] {
        g = &engine.create_object("doomed");
        child = &engine.create_object("child", g);
        add(*g, "g");
        add(*child, "c");
    });
    Ref<GameObject> ref = g;
    Ref<GameObject> child_ref = child;
    Ref<Recorder> comp_ref = g->get_component<Recorder>();
    // Gets start out of the way, so the journal holds only what destroying causes.
    engine.frame(0.01);
    journal.clear();
    engine.destroy(*g);
    EXPECT_TRUE(ref);  // still there until the frame ends
    engine.frame(0.01);
    EXPECT_FALSE(ref);
    // Only g was destroyed; its child and its component go with it.
    EXPECT_FALSE(child_ref);
    EXPECT_FALSE(comp_ref);
    // Marked objects get no more moments; both are disabled, then destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"g.disable", "c.disable", "g.destroy", "c.destroy"}));
}

TEST_F(LifecycleTest, DestroyAfterDelayCountsScaledTime) {
    GameObject* g = nullptr;
    build([&] { g = &engine.create_object("later"); });
    Ref<GameObject> ref = g;
    engine.destroy(*g, 1.0f);
    engine.set_time_scale(0.5f);
    // Half scale: 1.9 s of frames is 0.95 s of game time, short of the 1 s delay, and 0.2 s more
    // brings it to 1.05.
    simulate(1.9);
    EXPECT_TRUE(ref);
    simulate(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, StaleHandlesNeverAliasANewObjectInTheSameSlot) {
    GameObject& a = engine.create_object("a");
    Ref<GameObject> old = a;
    engine.destroy(a);
    engine.frame(0.01);
    // The freed slot is reused with a new generation.
    GameObject& b = engine.create_object("b");
    EXPECT_FALSE(old);
    // The ids must differ even when both objects used the same slot, or the old handle would find
    // the new object.
    EXPECT_NE(old.id(), Ref<GameObject>(b).id());
}

TEST_F(LifecycleTest, FindsTheFirstActiveComponentOfATypeAndObjectsByTagInCreationOrder) {
    build([&] {
        GameObject& hidden = engine.create_object("hidden");
        add(hidden, "hidden");
        hidden.set_active(false);
        add(engine.create_object("first"), "first");
        add(engine.create_object("second"), "second");
        for (const char* n : {"x", "y", "z"}) {
            engine.create_object(n).set_tag("Racer");
        }
        engine.find_by_name("y")->set_active(false);
    });
    ASSERT_NE(engine.find_object_of_type<Recorder>(), nullptr);
    // hidden was created first but is inactive, so it is passed over.
    EXPECT_EQ(engine.find_object_of_type<Recorder>()->label, "first");
    EXPECT_EQ(engine.find_objects_of_type<Recorder>().size(), 2u);
    // A base-class query scans.
    EXPECT_EQ(engine.find_object_of_type<Component>()->name(), "first");
    const auto racers = engine.find_with_tag("Racer");
    ASSERT_EQ(racers.size(), 2u);
    EXPECT_EQ(racers[0]->name(), "x");
    EXPECT_EQ(racers[1]->name(), "z");
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsMomentsButNotTheObject) {
    Recorder* r = nullptr;
    build([&] { r = &add(engine.create_object("a"), "a"); });
    engine.frame(0.01);
    journal.clear();
    r->set_enabled(false);
    engine.frame(0.01);
    // Only the disable is noted: the frame after it brings no update or late update.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.disable"}));
    EXPECT_TRUE(r->game_object().active_in_hierarchy());
}

TEST_F(LifecycleTest, StartIsSkippedForAComponentDisabledBeforeItsFirstFrame) {
    Recorder* r = nullptr;
    build([&] { r = &add(engine.create_object("a"), "a"); });
    r->set_enabled(false);
    engine.frame(0.01);
    // The missed start is not lost: it runs once the component is enabled.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.start"), 0);
    r->set_enabled(true);
    engine.frame(0.01);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.start"), 1);
}

// Moments a type declares itself, whether private or through a base of its own, are run; a type
// that leaves them empty is never asked for them.
class PrivateMoments : public Component {
  public:
    int updates = 0;
    int lates = 0;
    int fixeds = 0;

  private:
    // Private here, so the engine can reach these only through Component's virtual functions.
    void update() override { ++updates; }
    void late_update() override { ++lates; }
    void fixed_update() override { ++fixeds; }
};
class InheritedMoments : public PrivateMoments {};
class UpdateOnly : public Component {
  public:
    int updates = 0;
    void update() override { ++updates; }
};

TEST_F(LifecycleTest, EveryWayOfHavingAMomentGetsItRunIncludingAfterStartingDisabled) {
    PrivateMoments* own = nullptr;
    InheritedMoments* inherited = nullptr;
    UpdateOnly* late_comer = nullptr;
    build([&] {
        GameObject& g = engine.create_object("g");
        own = &g.add_component<PrivateMoments>();
        inherited = &g.add_component<InheritedMoments>();
        late_comer = &g.add_component<UpdateOnly>();
        late_comer->set_enabled(false);
    });
    // Each frame lasts exactly one fixed step, so 3 frames give 3 fixed updates as well.
    frames(3, static_cast<double>(Engine::fixed_delta_time()));
    for (const PrivateMoments* m : std::initializer_list<const PrivateMoments*>{own, inherited}) {
        EXPECT_EQ(m->updates, 3);
        EXPECT_EQ(m->lates, 3);
        EXPECT_EQ(m->fixeds, 3);
    }
    EXPECT_EQ(late_comer->updates, 0);
    // Enabled after three frames, it must be picked up from here on and get both remaining
    // updates.
    late_comer->set_enabled(true);
    frames(2);
    EXPECT_EQ(late_comer->updates, 2);
}

}  // namespace
}  // namespace pp
