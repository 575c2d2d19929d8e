/*
 * Checks what the engine's searches by component type and by tag return as objects are created,
 * hidden, retagged and destroyed. The type tests use a small family of empty components, so a
 * search for Shape has to gather Round and Square as well. The tag test runs a list of changes on
 * one world and, after each, compares the search with a plain walk over all objects. Lists are
 * compared as names in order, so a wrong order fails as surely as a wrong member.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace pp::testing {
namespace {

class Shape : public Component {};
class Round : public Shape {};
class Square : public Shape {};
class Unused : public Component {};

using Finding = EngineTest;

std::vector<std::string> names(const std::vector<Shape*>& found) {
    std::vector<std::string> n;
    for (const Shape* s : found) {
        n.push_back(s->name());
    }
    return n;
}

TEST_F(Finding, ABaseTypeFindsEveryKindInCreationOrderAndSkipsInactiveObjects) {
    build([&] {
        engine.create_object("round1").add_component<Round>();
        engine.create_object("square1").add_component<Square>();
        engine.create_object("plain").add_component<Shape>();
        engine.create_object("round2").add_component<Round>();
        GameObject& hidden = engine.create_object("square2");
        hidden.add_component<Square>();
        // Hidden while still being built; the searches below must leave it out, so Square counts 1
        // although two exist.
        hidden.set_active(false);
    });
    EXPECT_EQ(names(engine.find_objects_of_type<Shape>()),
              (std::vector<std::string>{"round1", "square1", "plain", "round2"}));
    EXPECT_EQ(engine.find_objects_of_type<Round>().size(), 2u);
    EXPECT_EQ(engine.find_objects_of_type<Square>().size(), 1u);
    EXPECT_TRUE(engine.find_objects_of_type<Unused>().empty());
    EXPECT_EQ(engine.find_object_of_type<Unused>(), nullptr);
}

TEST_F(Finding, TheFirstActiveOneIsFoundThroughABaseTypeWhenItsOwnTypeIsAllInactive) {
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    build([&] {
        first = &engine.create_object("square");
        first->add_component<Square>();
        second = &engine.create_object("round");
        second->add_component<Round>();
    });
    ASSERT_NE(engine.find_object_of_type<Shape>(), nullptr);
    EXPECT_EQ(engine.find_object_of_type<Shape>()->name(), "square");
    // The square stays in the world, only inactive, so the base-type search has to pass over it
    // and reach the round.
    first->set_active(false);
    EXPECT_EQ(engine.find_object_of_type<Shape>()->name(), "round");
    EXPECT_EQ(engine.find_object_of_type<Square>(), nullptr);
    // Destroyed ones are gone from every list at the end of the frame, and so from the answers.
    engine.destroy(*second);
    frames(1);
    // Nothing is left to find: the round is destroyed and the square is still inactive.
    EXPECT_EQ(engine.find_object_of_type<Shape>(), nullptr);
    EXPECT_TRUE(engine.find_objects_of_type<Shape>().empty());
    first->set_active(true);
    EXPECT_EQ(names(engine.find_objects_of_type<Shape>()), (std::vector<std::string>{"square"}));
}

// What a tag finds, in creation order, after each change that moves an object into or out of a
// tag's list (or hides it), checked against a walk over every object.
struct TagChange {
    const char* what;
    // Gets the engine and the test's list of objects, to which it may append.
    std::function<void(Engine&, std::vector<GameObject*>&)> apply;
};

std::vector<std::string> object_names(const std::vector<GameObject*>& found) {
    std::vector<std::string> n;
    for (const GameObject* g : found) {
        n.push_back(g->name());
    }
    return n;
}

// The slow reference answer: it looks at every object and keeps the active ones with this tag, in
// the order all_objects gives.
std::vector<std::string> walked(Engine& engine, const std::string& tag) {
    std::vector<GameObject*> all;
    for (GameObject* g : engine.all_objects()) {
        if (g->active_in_hierarchy() && g->tag() == tag) {
            all.push_back(g);
        }
    }
    return object_names(all);
}

TEST_F(Finding, ATagFindsItsActiveObjectsInCreationOrderThroughEveryChange) {
    std::vector<GameObject*> o;
    build([&] {
        for (int i = 0; i < 6; ++i) {
            o.push_back(&engine.create_object("o" + std::to_string(i)));
        }
        // Tagged out of creation order.
        o[4]->set_tag("Racer");
        o[1]->set_tag("Racer");
        o[3]->set_tag("Racer");
        o[2]->set_tag("Finish");
    });
    // Each change starts from the state the one before it left, so their order matters. The
    // indexes are those of o, and destroyed objects stay in it as dead pointers: no later step may
    // use v[0], v[2] or v[3] once they are gone.
    const TagChange changes[] = {
        {"as built", [](Engine&, std::vector<GameObject*>&) {}},
        {"an object tagged later joins in its place", [](Engine&, auto& v) { v[0]->set_tag("Racer"); }},
        {"a tag changed moves it", [](Engine&, auto& v) { v[3]->set_tag("Finish"); }},
        {"the same tag again changes nothing", [](Engine&, auto& v) { v[1]->set_tag("Racer"); }},
        {"untagged it leaves", [](Engine&, auto& v) { v[4]->set_tag("Untagged"); }},
        {"a new object tagged comes last",
         [](Engine& e, auto& v) {
             v.push_back(&e.create_object("o6"));
             v.back()->set_tag("Racer");
         }},
        {"deactivated it hides", [](Engine&, auto& v) { v[1]->set_active(false); }},
        {"a child under a hidden parent hides",
         [](Engine& e, auto& v) {
             // The child is not added to v. Its own active flag is untouched; it hides because
             // v[1], its parent, is inactive.
             GameObject& child = e.create_object("child", v[1]);
             child.set_tag("Racer");
         }},
        {"reactivated it shows again", [](Engine&, auto& v) { v[1]->set_active(true); }},
        {"destroyed it goes",
         [](Engine& e, auto& v) {
             e.destroy(*v[0]);
             // Destruction completes at the end of a frame, so one is run before the comparison.
             e.frame(1.0 / 60.0);
         }},
        {"a tag's last object destroyed leaves the tag empty",
         [](Engine& e, auto& v) {
             // o2 and o3 are all that Finish has left at this point.
             e.destroy(*v[2]);
             e.destroy(*v[3]);
             e.frame(1.0 / 60.0);
         }},
        {"the tag used again after that", [](Engine&, auto& v) { v[5]->set_tag("Finish"); }},
    };
    for (const TagChange& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(engine, o);
        // Nobody is a tag no object here ever gets, so both sides must be empty for it.
        for (const std::string tag : {"Racer", "Finish", "Untagged", "Nobody"}) {
            EXPECT_EQ(object_names(engine.find_with_tag(tag)), walked(engine, tag)) << tag;
        }
    }
    // The end state spelled out, so the walk above is not the only judge.
    EXPECT_EQ(object_names(engine.find_with_tag("Racer")), (std::vector<std::string>{"o1", "o6", "child"}));
    EXPECT_EQ(object_names(engine.find_with_tag("Finish")), (std::vector<std::string>{"o5"}));
    EXPECT_EQ(object_names(GameObject::find_with_tag("Untagged")), (std::vector<std::string>{"o4"}));
}

}  // namespace
}  // namespace pp::testing
