#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vec.h"

namespace pp {

struct MeshVertex {
    Vec3 position{0.0f};
    // Smoothed over the faces that share the vertex; the shading itself is flat per face.
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // Multiplies the material colour (white by default).
    Vec3 color{1.0f};
    // Skinned meshes: the bone that carries the vertex (its position is in that bone's axes)
    // and the renderer's colour slot it takes.
    std::uint32_t bone = 0;
    std::uint32_t slot = 0;
};

enum class CandyShape { Circle, Triangle, Star, Umbrella };

// Triangles generated in code. Positions are in the engine's left-handed frame; each triangle
// winds so that cross(b - a, c - a) points out of the surface.
class Mesh {
  public:
    Mesh();
    explicit Mesh(std::string name);
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    const Vec3& bounds_min() const { return m_min; }
    const Vec3& bounds_max() const { return m_max; }
    Vec3 bounds_center() const { return (m_min + m_max) * 0.5f; }
    // Call after changing vertices or indices: updates the bounds and the version the GPU copy
    // is checked against.
    void changed();
    std::uint64_t id() const { return m_id; }
    std::uint32_t version() const { return m_version; }
    std::size_t triangle_count() const { return indices.size() / 3; }

    // Appends a triangle, flipping it if needed so that it faces along `outward`.
    void add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward);
    std::uint32_t add_vertex(const Vec3& position, const Vec3& color = Vec3{1.0f});
    // Sets every normal to the average of the faces around it.
    void smooth_normals();
    void set_color(const Vec3& color);
    // Appends another mesh moved by `transform`; for skinned meshes, carried by `bone` and
    // coloured by colour slot `slot`.
    void append(const Mesh& other, const Mat4& transform, std::uint32_t bone = 0, std::uint32_t slot = 0);
    // Above 0: a skinned mesh whose vertices hang on this many bones (see SkinnedMeshRenderer).
    int bone_count = 0;

    // --- shapes (centred on the origin unless said otherwise) ---
    static std::shared_ptr<Mesh> box(const Vec3& size = Vec3{1.0f});
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 10, int rings = 6);
    // Along y; `height` is the full height, caps included.
    static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2.0f, int segments = 10,
                                         int cap_rings = 3);
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2.0f, int segments = 12);
    // A cut cone along y; a top radius of 0 makes a cone.
    static std::shared_ptr<Mesh> frustum(float bottom_radius, float top_radius, float height,
                                         int segments = 12);
    // Facing up (+y).
    static std::shared_ptr<Mesh> plane(float width = 10.0f, float depth = 10.0f);
    // A glass panel: a thin slab lying flat (x width, y thickness, z depth) with bevelled rims.
    static std::shared_ptr<Mesh> glass_panel(float width = 1.0f, float depth = 1.0f, float thickness = 0.06f);
    // A polygon in the xz plane (counter-clockwise seen from above) raised by `height` along y.
    static std::shared_ptr<Mesh> prism(const std::vector<Vec2>& outline_xz, float height);
    // A honeycomb candy: a flat disc with the shape stamped in it (in a darker tone).
    static std::shared_ptr<Mesh> candy(CandyShape shape, float radius = 0.5f, float thickness = 0.04f);
    // The stamped shape's outline in the xz plane, counter-clockwise, for `radius` of the disc.
    static std::vector<Vec2> candy_outline(CandyShape shape, float radius = 0.5f);

    // Shared unit shapes for the many renderers that use them (few triangles: the crowds use
    // these).
    static const std::shared_ptr<Mesh>& unit_box();
    static const std::shared_ptr<Mesh>& unit_sphere();
    static const std::shared_ptr<Mesh>& unit_cylinder();
    static const std::shared_ptr<Mesh>& unit_capsule();
    static const std::shared_ptr<Mesh>& unit_plane();

  private:
    static std::uint64_t next_id();
    std::uint64_t m_id;
    std::uint32_t m_version = 1;
    Vec3 m_min{0.0f};
    Vec3 m_max{0.0f};
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace pp
