/*
 * Checks generated meshes by their geometry alone, without drawing them. The convex shapes share
 * one parameterized test that walks the index list in steps of three; the plane, the star prism,
 * the candy outlines and mirrored appending have tests of their own. The common tool is the cross
 * product of two edges taken in index order, which has to point out of the body.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh.h"

namespace pp {
namespace {

struct Shape {
    std::string name;
    // A function rather than a finished mesh, so a shape is built inside the running test and not
    // while the suite is being registered.
    std::function<MeshPtr()> make;
};

class ConvexShapes : public ::testing::TestWithParam<Shape> {};

// Closed convex shapes round the origin: every face must look away from it, or culling would
// show their insides.
TEST_P(ConvexShapes, FacesPointOutwardAndBoundsHoldEveryVertex) {
    const MeshPtr m = GetParam().make();
    ASSERT_FALSE(m->indices.empty());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    for (std::size_t t = 0; t < m->indices.size(); t += 3) {
        const Vec3 a = m->vertices[m->indices[t]].position;
        const Vec3 b = m->vertices[m->indices[t + 1]].position;
        const Vec3 c = m->vertices[m->indices[t + 2]].position;
        const Vec3 n = glm::cross(b - a, c - a);
        // The origin lies inside the shape, so the triangle's centre, seen from there, points
        // outward and has to agree with n. A triangle without area gives n = 0 and fails too, for
        // example one collapsed at the tip of the cone.
        EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << GetParam().name << " triangle " << t / 3;
    }
    for (const MeshVertex& v : m->vertices) {
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(v.position, m->bounds_min())));
        EXPECT_TRUE(glm::all(glm::lessThanEqual(v.position, m->bounds_max())));
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        EXPECT_GT(glm::dot(v.normal, v.position), 0.0f) << GetParam().name;
    }
}

// The last lambda names each test after its shape, so the names have to be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Mesh, ConvexShapes,
    ::testing::Values(Shape{"box",
                            [] {
                                return Mesh::box({1, 2, 3});
                            }},
                      Shape{"sphere", [] { return Mesh::sphere(0.5f, 10, 6); }},
                      Shape{"capsule", [] { return Mesh::capsule(0.5f, 2.0f, 8, 2); }},
                      Shape{"round_capsule", [] { return Mesh::capsule(0.5f, 1.0f, 6, 2); }},
                      Shape{"cylinder", [] { return Mesh::cylinder(0.5f, 1.0f, 12); }},
                      Shape{"cone", [] { return Mesh::frustum(0.5f, 0.0f, 1.0f, 5); }},
                      Shape{"glass", [] { return Mesh::glass_panel(2.0f, 1.5f, 0.1f); }}),
    [](const ::testing::TestParamInfo<Shape>& i) { return i.param.name; });

TEST(MeshShapes, BoxSpansItsSize) {
    const MeshPtr m = Mesh::box({2, 4, 6});
    EXPECT_EQ(m->bounds_min(), Vec3(-1, -2, -3));
    EXPECT_EQ(m->bounds_max(), Vec3(1, 2, 3));
    EXPECT_EQ(m->triangle_count(), 12u);
}

TEST(MeshShapes, APlaneFacesUpInSquaresOfAboutEightUnits) {
    const MeshPtr m = Mesh::plane(40, 16);
    // 40 / 8 gives 5 squares along one side and 16 / 8 gives 2 along the other, with two triangles
    // each: 20.
    EXPECT_EQ(m->triangle_count(), 2u * 5u * 2u);
    for (std::size_t t = 0; t < m->indices.size(); t += 3) {
        const Vec3 a = m->vertices[m->indices[t]].position;
        const Vec3 n = glm::cross(m->vertices[m->indices[t + 1]].position - a,
                                  m->vertices[m->indices[t + 2]].position - a);
        EXPECT_GT(n.y, 0.0f);
    }
}

TEST(MeshShapes, PrismOfAStarStandsOnItsOutlineWithOutwardSides) {
    const auto star = Mesh::candy_outline(CandyShape::Star, 1.0f);
    ASSERT_EQ(star.size(), 10u);
    const MeshPtr m = Mesh::prism(star, 0.2f);
    // Sides: 10 quads; caps: 8 triangles each for a ten-cornered outline.
    EXPECT_EQ(m->triangle_count(), 20u + 16u);
    int up = 0;
    int down = 0;
    for (std::size_t t = 0; t < m->indices.size(); t += 3) {
        const Vec3 a = m->vertices[m->indices[t]].position;
        const Vec3 b = m->vertices[m->indices[t + 1]].position;
        const Vec3 c = m->vertices[m->indices[t + 2]].position;
        const Vec3 n = glm::cross(b - a, c - a);
        if (std::abs(n.y) > 1e-6f) {
            (n.y > 0 ? up : down) += 1;
            // The prism is centred on y = 0, so the sign of one corner's y tells which cap the
            // triangle belongs to.
            EXPECT_EQ(n.y > 0, a.y > 0) << "top faces up, bottom faces down";
        } else {
            // A side's outward normal points away from the star's centre line through the edge.
            const Vec3 mid = (a + b + c) / 3.0f;
            // The star has inward corners, yet every edge can be seen from its centre, so the sign
            // test still holds.
            EXPECT_GT(glm::dot(Vec3(n.x, 0, n.z), Vec3(mid.x, 0, mid.z)), 0.0f);
        }
    }
    EXPECT_EQ(up, 8);
    EXPECT_EQ(down, 8);
}

TEST(MeshShapes, CandyOutlinesWindCounterClockwiseAndFitTheDisc) {
    for (const CandyShape s :
         {CandyShape::Circle, CandyShape::Triangle, CandyShape::Star, CandyShape::Umbrella}) {
        const auto p = Mesh::candy_outline(s, 0.5f);
        ASSERT_GE(p.size(), 3u);
        float area = 0.0f;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec2 u = p[i];
            const Vec2 v = p[(i + 1) % p.size()];
            // Shoelace sum: twice the signed area, positive for counterclockwise corners. The
            // square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2. The modulo joins the last
            // corner to the first.
            area += u.x * v.y - v.x * u.y;
            EXPECT_LT(glm::length(u), 0.5f);
        }
        EXPECT_GT(area, 0.0f) << static_cast<int>(s);
        const MeshPtr candy = Mesh::candy(s, 0.5f, 0.04f);
        EXPECT_GT(candy->triangle_count(), 40u);
        EXPECT_NEAR(candy->bounds_max().x, 0.5f, 1e-4f);
    }
}

TEST(MeshShapes, AppendMovesTagsAndKeepsMirroredFacesOutward) {
    Mesh m;
    // Scaling x by -1 turns the winding of each triangle round, so append has to reverse the index
    // order to keep the faces outward. 3 and 2 are the bone and slot stamped on the vertices.
    m.append(*Mesh::unit_box(), glm::scale(Mat4(1.0f), Vec3{-1, 1, 1}), 3, 2);
    ASSERT_EQ(m.triangle_count(), 12u);
    for (const MeshVertex& v : m.vertices) {
        EXPECT_EQ(v.bone, 3u);
        EXPECT_EQ(v.slot, 2u);
    }
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3 a = m.vertices[m.indices[t]].position;
        const Vec3 b = m.vertices[m.indices[t + 1]].position;
        const Vec3 c = m.vertices[m.indices[t + 2]].position;
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), a + b + c), 0.0f);
    }
    const Mesh copy(m);
    EXPECT_NE(copy.id(), m.id()) << "a copy is a new mesh for the GPU";
}

}  // namespace
}  // namespace pp
