#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace pp::testing {
namespace {

std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

template <int Order>
class Ordered : public EngineSystem {
  public:
    explicit Ordered(Engine&) {}
    int order() const override { return Order; }
    void frame_update(float) override { calls().push_back("update " + std::to_string(Order)); }
    void late_frame(float) override { calls().push_back("late " + std::to_string(Order)); }
};

// Creates another system the first time it runs, the way a lazily made system appears mid-frame.
class Spawner : public EngineSystem {
  public:
    explicit Spawner(Engine& e) : m_engine(e) {}
    int order() const override { return 5; }
    void frame_update(float) override {
        calls().push_back("update spawner");
        if (!m_spawned) {
            m_spawned = true;
            // Sorts before every system there is, so it lands in the list's first place.
            m_engine.system<Ordered<-50>>();
            m_engine.system<Ordered<-60>>();
        }
    }

  private:
    Engine& m_engine;
    bool m_spawned = false;
};

using Systems = EngineTest;

TEST_F(Systems, RunInOrderAndOneMadeDuringAFrameJoinsFromTheNextLoop) {
    calls().clear();
    engine.system<Ordered<10>>();
    engine.system<Spawner>();
    engine.system<Ordered<-10>>();
    frames(1);
    // The new systems missed the update loop they were made in, but not the late one after it.
    EXPECT_EQ(calls(), (std::vector<std::string>{"update -10", "update spawner", "update 10", "late -60",
                                                 "late -50", "late -10", "late 10"}));
    calls().clear();
    frames(1);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"update -60", "update -50", "update -10", "update spawner",
                                        "update 10", "late -60", "late -50", "late -10", "late 10"}));
}

}  // namespace
}  // namespace pp::testing
