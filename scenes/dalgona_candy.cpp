#include "scenes/dalgona_candy.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace pp {

namespace {

constexpr float k_thickness = 0.12f;
// The stamped line sits on the candy's top face; the needle's tip and the check points at its height.
constexpr float k_line_y = k_thickness * 0.5f + 0.02f;
constexpr Color k_steel{0.78f, 0.8f, 0.84f, 1.0f};
constexpr Color k_groove{0.55f, 0.3f, 0.08f, 1.0f};
constexpr Color k_crack{0.16f, 0.08f, 0.03f, 1.0f};

// A closed outline in the candy's own xz plane, walked by arc length.
class Outline {
  public:
    explicit Outline(std::vector<Vec2> points) : m_points(std::move(points)) {
        m_points.push_back(m_points.front());
        m_arc.push_back(0.0f);
        for (std::size_t i = 1; i < m_points.size(); ++i) {
            m_arc.push_back(m_arc.back() + glm::length(m_points[i] - m_points[i - 1]));
        }
    }
    float length() const { return m_arc.back(); }
    Vec3 at(float s) const {
        for (std::size_t i = 1; i < m_points.size(); ++i) {
            if (s <= m_arc[i] || i + 1 == m_points.size()) {
                const float span = m_arc[i] - m_arc[i - 1];
                const float f = span > 0.0f ? std::clamp((s - m_arc[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
                return lift(m_points[i - 1] + (m_points[i] - m_points[i - 1]) * f);
            }
        }
        return lift(m_points.front());
    }
    // The corners from arc s0 to s1, both ends included.
    std::vector<Vec3> between(float s0, float s1) const {
        std::vector<Vec3> out{at(s0)};
        for (std::size_t i = 1; i + 1 < m_points.size(); ++i) {
            if (m_arc[i] > s0 && m_arc[i] < s1) {
                out.push_back(lift(m_points[i]));
            }
        }
        out.push_back(at(s1));
        return out;
    }
    // The nearest the outline comes to the point at arc s between arcs `from` and s - `before`.
    float nearest_before(float s, float from, float before) const {
        const Vec3 p = at(s);
        float nearest = std::numeric_limits<float>::infinity();
        for (float u = from; u <= s - before; u += 0.01f) {
            nearest = std::min(nearest, glm::length(at(u) - p));
        }
        return nearest;
    }
    // Every corner after the start and the start again: the needle's way round.
    std::vector<Vec3> round_trip() const {
        std::vector<Vec3> out;
        for (std::size_t i = 1; i < m_points.size(); ++i) {
            out.push_back(lift(m_points[i]));
        }
        return out;
    }

  private:
    static Vec3 lift(const Vec2& p) { return Vec3{p.x, k_line_y, p.y}; }
    std::vector<Vec2> m_points;
    std::vector<float> m_arc;
};

// Check points at even steps along the outline, each moved along it (by up to half a step) where
// the outline passes near it earlier: round a sharp corner or back up a thin stem the needle would
// take it before getting there. One with no clear place nearby is left out. The last one closes
// the outline.
std::vector<float> check_point_arcs(const Outline& outline, int count) {
    constexpr float k_clear = Level_5_Control_Dalgona::k_reach + 0.06f;
    const float step = outline.length() / static_cast<float>(count);
    std::vector<float> arcs;
    float previous = 0.0f;
    for (int k = 1; k < count; ++k) {
        const float nominal = step * static_cast<float>(k);
        // Reached once the previous one is taken, up to its reach before it.
        const float from = std::max(0.0f, previous - k_clear);
        for (float shift = 0.0f; shift < step * 0.5f; shift += 0.02f) {
            const float s =
                outline.nearest_before(nominal + shift, from, k_clear) >= k_clear   ? nominal + shift
                : outline.nearest_before(nominal - shift, from, k_clear) >= k_clear ? nominal - shift
                                                                                    : -1.0f;
            if (s > previous) {
                arcs.push_back(s);
                previous = s;
                break;
            }
        }
    }
    arcs.push_back(outline.length());
    return arcs;
}

// A small fixed scatter, so the cracks and shards look the same in every run without drawing
// from the game's random numbers.
float jitter(int n) {
    const std::uint32_t h = static_cast<std::uint32_t>(n) * 2654435761u;
    return static_cast<float>((h >> 8) % 1000u) / 500.0f - 1.0f;
}

// A straight piece of line from a to b, added to `mesh`.
void strip(Mesh& mesh, const Vec3& a, const Vec3& b, float width, float height) {
    const Vec3 d = b - a;
    const float len = glm::length(Vec3{d.x, 0.0f, d.z});
    const Quat yaw = quat_from_euler(Vec3{0.0f, glm::degrees(std::atan2(-d.z, d.x)), 0.0f});
    // Overlapping by a width at each end closes the corners.
    const Mat4 m = glm::translate(Mat4(1.0f), (a + b) * 0.5f) * glm::mat4_cast(yaw) *
                   glm::scale(Mat4(1.0f), Vec3{len + width, height, width});
    mesh.append(*Mesh::unit_box(), m);
}

// One segment's look as a single mesh under the candy, so a candy costs a few objects.
GameObject& line_object(Engine& e, GameObject& candy, const std::string& name, Mesh& mesh,
                        const std::shared_ptr<Material>& material) {
    mesh.changed();
    GameObject& g = e.create_object(name, &candy);
    g.add_component<MeshRenderer>(std::make_shared<Mesh>(mesh), material);
    return g;
}

// The carved look: the line cut deeper, in short jagged pieces.
void crack(Mesh& mesh, const std::vector<Vec3>& corners, int seed) {
    int n = seed * 97;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const Vec3 a = corners[i - 1];
        const Vec3 b = corners[i];
        const Vec3 d = b - a;
        const Vec3 side = glm::normalize(Vec3{-d.z, 0.0f, d.x} + Vec3{1e-6f, 0.0f, 0.0f});
        const int pieces = std::max(1, static_cast<int>(glm::length(d) / 0.18f));
        Vec3 from = a;
        for (int k = 1; k <= pieces; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(pieces);
            const Vec3 to = a + d * f + (k == pieces ? Vec3{0.0f} : side * (0.035f * jitter(++n)));
            strip(mesh, from, to, 0.075f, 0.03f);
            from = to;
        }
    }
}

// Wedges of the disc, pushed apart and tipped a little; every other wedge in one piece, so the
// candy needs only two objects for them.
void shards(Engine& e, GameObject& candy, float radius, Level_5_Control_Dalgona& c) {
    constexpr int k_count = 7;
    const float pi = 3.14159265f;
    Mesh pieces[2] = {Mesh("dalgona_center_break_part"), Mesh("dalgona_center_break_part")};
    for (int k = 0; k < k_count; ++k) {
        const float a0 = 2.0f * pi * (static_cast<float>(k) + 0.15f * jitter(k)) / k_count;
        const float a1 = 2.0f * pi * (static_cast<float>(k + 1) + 0.15f * jitter(k + 1)) / k_count;
        std::vector<Vec2> wedge{Vec2{0.0f}};
        for (int i = 0; i <= 4; ++i) {
            const float a = a0 + (a1 - a0) * static_cast<float>(i) / 4.0f;
            const float r = radius * (0.93f + 0.07f * jitter(k * 5 + i));
            wedge.push_back(Vec2{r * std::cos(a), r * std::sin(a)});
        }
        auto mesh = Mesh::prism(wedge, k_thickness);
        const float tone = 0.9f + 0.08f * jitter(k + 11);
        mesh->set_color(Vec3{0.93f * tone, 0.66f * tone, 0.28f * tone});
        const float mid = 0.5f * (a0 + a1);
        const Vec3 at{0.22f * std::cos(mid), -k_thickness * 0.5f, 0.22f * std::sin(mid)};
        const Quat tip =
            quat_from_euler(Vec3{6.0f * jitter(k + 3), 9.0f * jitter(k + 5), 6.0f * jitter(k + 7)});
        pieces[k % 2].append(*mesh, glm::translate(Mat4(1.0f), at) * glm::mat4_cast(tip));
    }
    for (Mesh& m : pieces) {
        m.changed();
        GameObject& piece = e.create_object("dalgona_center_break_part", &candy);
        piece.add_component<MeshRenderer>(std::make_shared<Mesh>(m), Material::create(Color{1, 1, 1, 1}));
        piece.set_active(false);
        c.dalgona_center_break_parts.push_back(piece);
    }
}

AnimationClipPtr needle_clip(const char* name, float period, float amplitude, float tilt) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->loop = true;
    if (amplitude <= 0.0f) {
        // Lifted a little off the candy, still.
        clip->length = 1.0f;
        clip->offset("needle", 0.0f, Vec3{0.0f, 0.05f, 0.0f});
        clip->rotate("needle", 0.0f, Vec3{0.0f});
        return clip;
    }
    clip->smooth = false;
    clip->length = period;
    const Vec3 zig[] = {
        {amplitude, 0.0f, 0.0f}, {0.0f, 0.0f, amplitude}, {-amplitude, 0.0f, 0.0f}, {0.0f, 0.0f, -amplitude}};
    for (int k = 0; k < 4; ++k) {
        const float t = period * static_cast<float>(k) / 4.0f;
        clip->offset("needle", t, zig[k]);
        clip->rotate("needle", t,
                     Vec3{tilt * (k % 2 == 0 ? 1.0f : -1.0f), 0.0f, tilt * (k < 2 ? 1.0f : -1.0f)});
    }
    return clip;
}

ControllerPtr needle_controller() {
    static const ControllerPtr controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "needle";
        c->default_state = "needle_idle";
        c->add_state("needle_idle", needle_clip("needle_idle", 0.0f, 0.0f, 0.0f));
        c->add_state("needle_zigzag_simple", needle_clip("needle_zigzag_simple", 0.2f, 0.035f, 2.0f));
        // Danger: four times as wide and fast, and tilting hard, so that it cannot be missed.
        c->add_state("needle_zigzag_timeout", needle_clip("needle_zigzag_timeout", 0.05f, 0.14f, 16.0f));
        return c;
    }();
    return controller;
}

// The needle: a path rig on the outline, the tip under it (the animated part), and the steel
// shaft with its red head leaning back from the tip toward the viewer.
GameObject& build_needle(Engine& e, GameObject& candy, const Outline& outline, const DalgonaCandyOptions& o,
                         Level_5_Control_Dalgona& c) {
    GameObject& rig = e.create_object("needle_rig", &candy);
    rig.transform().set_local_position(outline.at(0.0f));
    GameObject& tip = e.create_object("needle", &rig);
    // Shaft, point and head in one mesh, leaning back from the tip toward the viewer.
    const Quat lean = quat_from_euler(Vec3{-15.0f, 0.0f, -35.0f});
    const float shaft = 1.6f;
    const Mat4 leaning = glm::mat4_cast(lean);
    auto body = Mesh::cylinder(0.04f, shaft, 8);
    body->set_color(Vec3{k_steel.r, k_steel.g, k_steel.b});
    auto point = Mesh::frustum(0.0f, 0.04f, 0.12f, 8);
    point->set_color(Vec3{k_steel.r, k_steel.g, k_steel.b});
    auto head = Mesh::sphere(0.13f);
    head->set_color(Vec3{0.9f, 0.15f, 0.2f});
    auto pin = std::make_shared<Mesh>("needle");
    pin->append(*body, leaning * glm::translate(Mat4(1.0f), Vec3{0.0f, shaft * 0.5f, 0.0f}));
    pin->append(*point, leaning * glm::translate(Mat4(1.0f), Vec3{0.0f, 0.06f, 0.0f}));
    pin->append(*head, leaning * glm::translate(Mat4(1.0f), Vec3{0.0f, shaft, 0.0f}));
    pin->changed();
    GameObject& look = e.create_object("needle_look", &tip);
    look.add_component<MeshRenderer>(pin, Material::create(Color{1, 1, 1, 1}));

    c.anim = rig.add_component<Animator>(needle_controller());
    auto& path = rig.add_component<PathAnimation>();
    path.waypoints.clear();
    for (const Vec3& p : outline.round_trip()) {
        path.waypoints.push_back(candy.transform().transform_point(p));
    }
    path.duration = outline.length() / o.needle_speed;
    path.ease = Ease::Linear;
    c.dot_path = path;
    c.needle = tip;
    return rig;
}

}  // namespace

const char* candy_shape_name(CandyShape shape) {
    switch (shape) {
        case CandyShape::Circle:
            return "circle";
        case CandyShape::Triangle:
            return "triangle";
        case CandyShape::Star:
            return "star";
        case CandyShape::Umbrella:
            return "umbrella";
    }
    return "candy";
}

Level_5_Control_Dalgona& build_dalgona_candy(Engine& e, GameObject& parent, const DalgonaCandyOptions& o) {
    GameObject& candy = e.create_object(std::string("candy_") + candy_shape_name(o.shape), &parent);
    auto& c = candy.add_component<Level_5_Control_Dalgona>();
    c.max_time = o.max_time;
    c.vibrate_max_times_success = o.vibrate_success;
    c.vibrate_max_times_failure = o.vibrate_failure;

    GameObject& centre = e.create_object("dalgona_center", &candy);
    centre.add_component<MeshRenderer>(Mesh::candy(o.shape, o.radius, k_thickness),
                                       Material::create(Color{1, 1, 1, 1}));
    c.dalgona_center = centre;
    shards(e, candy, o.radius, c);

    const Outline outline(Mesh::candy_outline(o.shape, o.radius));
    const auto groove = Material::create(k_groove);
    const auto carved = Material::create(k_crack);
    const std::vector<float> arcs = check_point_arcs(outline, o.check_points);
    float s0 = 0.0f;
    for (std::size_t k = 0; k < arcs.size(); ++k) {
        const float s1 = arcs[k];
        GameObject& pos = e.create_object("dalgona_part_pos" + std::to_string(k), &candy);
        pos.transform().set_local_position(outline.at(s1));
        c.list_dalgona_part_pos.push_back(pos);

        const std::vector<Vec3> corners = outline.between(s0, s1);
        s0 = s1;
        Mesh intact_lines("dalgona_part");
        for (std::size_t i = 1; i < corners.size(); ++i) {
            strip(intact_lines, corners[i - 1], corners[i], 0.045f, 0.012f);
        }
        c.dalgona_parts.push_back(
            line_object(e, candy, "dalgona_part" + std::to_string(k), intact_lines, groove));
        Mesh cut_lines("dalgona_break_part");
        crack(cut_lines, corners, static_cast<int>(k) + 1);
        GameObject& cut = line_object(e, candy, "dalgona_break_part" + std::to_string(k), cut_lines, carved);
        cut.set_active(false);
        c.dalgona_break_parts.push_back(cut);
    }
    build_needle(e, candy, outline, o, c);
    candy.set_active(false);
    return c;
}

}  // namespace pp
