/*
 * Pins down the conventions that the rest of the program relies on for rotations, transforms and
 * random draws. The rotation tests turn known vectors or read angles back, and compare within a
 * tolerance because the results come from float arithmetic. The transform tests each build their
 * own Engine from the fixture's options and check hierarchy, sibling order and the edit counter.
 * The random tests use fixed seeds, so a run that passes will pass again until the generator or
 * its range mapping changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "engine/core/random.h"
#include "engine/math/vec.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

// Compares component by component with an absolute tolerance, so a failure shows which axis is
// off. Such a failure is reported at the line in this helper, not at the caller's line.
void expect_vec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Each quarter turn takes one axis exactly onto another, so a flipped sign or handedness shows as
// a vector pointing the opposite way, far outside the tolerance.
TEST(Euler, PositiveYawTurnsForwardTowardRightAndPitchTurnsItDown) {
    expect_vec(quat_from_euler(0, 90, 0) * vec3::forward, vec3::right);
    expect_vec(quat_from_euler(90, 0, 0) * vec3::forward, vec3::down);
    expect_vec(quat_from_euler(0, 0, 90) * vec3::right, vec3::up);
}

TEST(Euler, AppliesZThenXThenY) {
    const Quat q = quat_from_euler(30, 40, 50);
    // In a quaternion product the rightmost factor acts on the vector first, so this applies Z
    // (50), then X (30), then Y (40). The three angles differ and the test vector has no equal
    // components, so a swapped order would not pass by symmetry.
    const Quat manual =
        quat_angle_axis(40, vec3::up) * quat_angle_axis(30, vec3::right) * quat_angle_axis(50, vec3::forward);
    expect_vec(q * Vec3{1, 2, 3}, manual * Vec3{1, 2, 3});
}

// Angles in degrees: what is written, and what must come back once the rotation has been through a
// quaternion. The two differ where the input lies outside 0 to 360.
struct EulerCase {
    Vec3 written;
    Vec3 read;
};

class EulerReadback : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerReadback, ReadsEachAxisInZeroTo360) {
    const auto& c = GetParam();
    // The tolerance is in degrees here and looser than the default. The comparison does not wrap,
    // so a reading of 359.999 where 0 is expected would fail.
    expect_vec(euler_from_quat(quat_from_euler(c.written)), c.read, 2e-3f);
}

// Expected values are the written ones moved by whole turns: -10 + 360 = 350, -45 + 360 = 315, and
// 725 - 2 * 360 = 5. The last one shows that more than one turn has to be taken off.
INSTANTIATE_TEST_SUITE_P(
    Cases, EulerReadback,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{0, -10, 0}, {0, 350, 0}},
                      EulerCase{{0, 180, 0}, {0, 180, 0}}, EulerCase{{0, 359.5f, 0}, {0, 359.5f, 0}},
                      EulerCase{{-20, 0, 0}, {340, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                      EulerCase{{0, 0, -45}, {0, 0, 315}}, EulerCase{{0, 725, 0}, {0, 5, 0}}),
    [](const ::testing::TestParamInfo<EulerCase>& p) {
        // "Written_m20_0_0" for (-20, 0, 0); tenths are kept where there are any.
        auto part = [](float v) {
            // Rounding to whole tenths, instead of truncating, keeps a float that falls just short
            // of a tenth from losing it: 359.5 gives 3595 and so "359p5".
            const int tenths = static_cast<int>(std::lround(v * 10.0f));
            // Test names may hold only letters, digits and underscores, so "m" stands in for the
            // minus sign and "p" for the decimal point. Names must also be unique within the
            // suite, so a new case needs angles that differ in their tenths from the others.
            std::string s = (tenths < 0 ? "m" : "") + std::to_string(std::abs(tenths) / 10);
            return std::abs(tenths) % 10 != 0 ? s + "p" + std::to_string(std::abs(tenths) % 10) : s;
        };
        return "Written_" + part(p.param.written.x) + "_" + part(p.param.written.y) + "_" +
               part(p.param.written.z);
    });

TEST(Euler, TheDollsTurnWritesYawBelowZeroAndReadsItPlus360) {
    // The doll turns by writing (0, yaw − step, 0) and reading the yaw back.
    float yaw = 0.0f;
    // The write is 0 - 1.25 = -1.25 degrees, which reads back as -1.25 + 360 = 358.75. Code that
    // compares the yaw before and after such a step must expect this jump.
    yaw = euler_from_quat(quat_from_euler(0, yaw - 1.25f, 0)).y;
    EXPECT_NEAR(yaw, 358.75f, 1e-3f);
}

TEST(Transform, ChildrenFollowParentsAndKeepOrder) {
    Engine engine(testing::EngineTest::options());
    GameObject& parent = engine.create_object("parent");
    GameObject& a = engine.create_object("a", &parent);
    GameObject& b = engine.create_object("b", &parent);
    b.transform().set_local_position(Vec3{0, 0, 1});
    parent.transform().set_position(Vec3{10, 0, 0});
    parent.transform().set_euler_angles(Vec3{0, 90, 0});
    // The parent's yaw of 90 turns b's local offset (0, 0, 1) into (1, 0, 0), and adding the
    // parent's position (10, 0, 0) gives (11, 0, 0).
    expect_vec(b.transform().position(), Vec3{11, 0, 0});
    EXPECT_EQ(parent.transform().child(0), &a);
    EXPECT_EQ(parent.transform().child(1), &b);
    EXPECT_EQ(b.transform().sibling_index(), 1);
    // Re-parenting keeps the world pose by default.
    b.transform().set_parent(nullptr);
    expect_vec(b.transform().position(), Vec3{11, 0, 0});
    EXPECT_EQ(parent.transform().child_count(), 1);
    b.transform().set_parent(&parent);
    // Sibling order can be changed.
    GameObject& c = engine.create_object("c", &parent);
    // With b attached again the order is a, b, c. Moving c to the front gives c, a, b, and moving
    // a to the end then gives c, b, a, so a is child 2.
    c.transform().set_as_first_sibling();
    EXPECT_EQ(parent.transform().child(0), &c);
    EXPECT_EQ(parent.transform().child(1), &a);
    a.transform().set_sibling_index(5);  // clamped: the last place
    EXPECT_EQ(parent.transform().child(2), &a);
    // An object cannot go under its own descendant.
    parent.transform().set_parent(&a);
    EXPECT_EQ(parent.transform().parent(), nullptr);
}

// The physics and the ray casts skip their sync while no transform was edited, so a write that
// changes a bit must count and one that gives back the same bits must not.
TEST(Transform, OnlyAWriteThatChangesSomethingCountsAsAnEdit) {
    Engine engine(testing::EngineTest::options());
    GameObject& parent = engine.create_object("parent");
    GameObject& child = engine.create_object("child", &parent);
    // The parent gets both an offset and a turn, so a world-space write to the child has to be
    // converted through a pose that is not the identity. That conversion must still give the same
    // result for the same input.
    parent.transform().set_position(Vec3{1, 2, 3});
    parent.transform().set_euler_angles(Vec3{0, 30, 0});
    child.transform().set_position(Vec3{4, 0, 0});
    child.transform().set_rotation(quat_from_euler(Vec3{0, 75, 0}));
    Transform& c = child.transform();
    struct Case {
        const char* write;
        std::function<void()> again;
        std::function<void()> changed;
    };
    // Each "again" writes the same input twice, as a standing agent or an idle bar does every frame.
    const Quat turn = quat_from_euler(Vec3{0, 40, 0});
    // The order matters. The cases on the parent expect the child to move along, and the "under a
    // parent" cases need a parent to convert through, so the case that detaches the child has to
    // stay last.
    const Case cases[] = {
        {"local position",
         [&] {
             c.set_local_position(Vec3{0, 0, 2});
         },
         [&] {
             // A change this small is lost in an approximate comparison but still alters the
             // stored bits, so it has to count.
             c.set_local_position(Vec3{0, 1e-6f, 2});
         }},
        {"local rotation", [&] { c.set_local_rotation(turn); },
         [&] {
             c.set_local_rotation(quat_from_euler(Vec3{0, 41, 0}));
         }},
        {"local scale", [&] { c.set_local_scale(Vec3{2}); }, [&] { c.set_local_scale(Vec3{3}); }},
        {"world position, top level",
         [&] {
             parent.transform().set_position(Vec3{1, 2, 3});
         },
         [&] {
             parent.transform().set_position(Vec3{1, 2, 4});
         }},
        {"world rotation, top level", [&] { parent.transform().set_rotation(turn); },
         [&] {
             parent.transform().set_euler_angles(Vec3{0, 31, 0});
         }},
        {"world position under a parent",
         [&] {
             c.set_position(Vec3{5, 1, 2});
         },
         [&] {
             c.set_position(Vec3{5.5f, 1, 2});
         }},
        {"world rotation under a parent",
         [&] {
             c.set_euler_angles(Vec3{0, 80, 0});
         },
         [&] {
             c.set_euler_angles(Vec3{0, 81, 0});
         }},
        {"parent", [&] { c.set_parent(&parent); }, [&] { c.set_parent(nullptr); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.write);
        k.again();  // the first write may change it
        // The counter belongs to the class, not to one object, so its absolute value says nothing
        // here. Only a comparison with an earlier reading does.
        const std::uint64_t before = Transform::edits();
        k.again();
        EXPECT_EQ(Transform::edits(), before);
        // The child's world pose follows its parent's, so an edit of either moves it.
        EXPECT_FALSE(c.moved_since(before));
        EXPECT_FALSE(parent.transform().moved_since(before));
        k.changed();
        EXPECT_GT(Transform::edits(), before);
        // This also holds for the "parent" case, where detaching keeps the child's world pose by
        // default but still counts as a move.
        EXPECT_TRUE(c.moved_since(before));
        // A reading taken after the edit reports no movement, so a caller that stores the current
        // count once it has synced does not handle the same edit twice.
        EXPECT_FALSE(c.moved_since(Transform::edits()));
    }
}

TEST(RandomBounds, IntegerDrawsExcludeTheUpperBoundAndFloatDrawsIncludeBoth) {
    RandomGenerator r(42);
    std::map<int, int> seen;
    for (int i = 0; i < 30000; ++i) {
        ++seen[r.range(1, 4)];
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.count(4), 0u);
    for (const auto& [v, n] : seen) {
        // 30000 draws over three values average 10000 each, with a standard deviation of about 82.
        // The margin of 400 is nearly five of those, so a fair generator fits while a clear bias
        // does not.
        EXPECT_NEAR(n, 10000, 400) << v;  // equal odds
    }
    float lo = 1.0f;
    float hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const float f = r.range(2.8f, 3.4f);
        ASSERT_GE(f, 2.8f);
        ASSERT_LE(f, 3.4f);
        // The two calls take separate draws. With 200000 draws for each end, about 20 are expected
        // within 1e-4 of it, so missing an end means the values do not fill the range from 0 to 1.
        lo = std::min(lo, r.value());
        hi = std::max(hi, r.value());
    }
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.0f - 1e-4f);
}

TEST(RandomBounds, ReversedAndEqualBounds) {
    RandomGenerator r(3);
    std::map<int, int> seen;
    for (int i = 0; i < 3000; ++i) {
        // The first argument can be drawn and the second cannot, whichever of them is larger.
        ++seen[r.range(-2, -5)];
    }
    // A draw from -2 down to -5 gives -2, -3 or -4: always negative, never -5.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen.count(-2) && seen.count(-3) && seen.count(-4));
    // Equal integer bounds return that value, although the upper bound is otherwise left out and
    // the range would be empty.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(0.5f, 0.5f), 0.5f);
    const float f = r.range(4.0f, 1.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 4.0f);
}

TEST(RandomBounds, TheSameSeedReplaysTheSameDraws) {
    RandomGenerator a(99);
    RandomGenerator b(99);
    for (int i = 0; i < 100; ++i) {
        // Integer and float draws alternate, so the two generators must stay in step across both
        // kinds. The assertion stops the test at the first difference, after which later draws
        // would tell nothing new.
        ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
        ASSERT_EQ(a.range(0.0f, 1.0f), b.range(0.0f, 1.0f));
    }
}

}  // namespace
}  // namespace pp
