#include <gtest/gtest.h>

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
    first->set_active(false);
    EXPECT_EQ(engine.find_object_of_type<Shape>()->name(), "round");
    EXPECT_EQ(engine.find_object_of_type<Square>(), nullptr);
    // Destroyed ones are gone from every list at the end of the frame, and so from the answers.
    engine.destroy(*second);
    frames(1);
    EXPECT_EQ(engine.find_object_of_type<Shape>(), nullptr);
    EXPECT_TRUE(engine.find_objects_of_type<Shape>().empty());
    first->set_active(true);
    EXPECT_EQ(names(engine.find_objects_of_type<Shape>()), (std::vector<std::string>{"square"}));
}

}  // namespace
}  // namespace pp::testing
