/*
 * Builds triangle meshes in code: boxes, round shapes, planes, panels, and prisms cut from flat
 * outlines. The builders add vertices, then add triangles with a rough outward direction that
 * settles their winding, then call smooth_normals() and finally changed(), which refreshes the
 * bounds and the version. Round closed shapes go through lathe(), outlines through triangulate(),
 * and append() merges finished meshes into one. Code that edits the vertices afterwards must call
 * changed() itself, or the bounds go stale.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace pp {

namespace {

constexpr float k_pi = 3.14159265358979323846f;

// Signed area of a polygon in the xz plane, positive when counter-clockwise seen from above.
float signed_area(const std::vector<Vec2>& p) {
    float a = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        // The shoelace sum, with the last point joined to the first. For the square (0,0), (1,0),
        // (1,1), (0,1) the terms are 0, 1, 1, 0, giving an area of 1; the reverse order gives -1.
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a. With o (0,0), a (1,0) and b (0,1) it is 1.
float cross2(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Expects a, b, c counter-clockwise. Points exactly on an edge count as inside, so a corner
// touching a candidate ear blocks it.
bool inside_triangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    return cross2(a, b, p) >= 0.0f && cross2(b, c, p) >= 0.0f && cross2(c, a, p) >= 0.0f;
}

// Ear clipping of a simple counter-clockwise polygon; returns index triples.
std::vector<std::uint32_t> triangulate(const std::vector<Vec2>& poly) {
    std::vector<std::uint32_t> out;
    std::vector<std::uint32_t> idx(poly.size());
    for (std::size_t i = 0; i < idx.size(); ++i) {
        idx[i] = static_cast<std::uint32_t>(i);
    }
    // Each pass removes one corner or stops, so the loop ends by itself; the counter is a second
    // limit.
    std::size_t guard = 0;
    while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const std::uint32_t ia = idx[(i + idx.size() - 1) % idx.size()];
            const std::uint32_t ib = idx[i];
            const std::uint32_t ic = idx[(i + 1) % idx.size()];
            const Vec2& a = poly[ia];
            const Vec2& b = poly[ib];
            const Vec2& c = poly[ic];
            if (cross2(a, b, c) <= 1e-9f) {
                continue;  // reflex or flat corner
            }
            bool ear = true;
            // A corner is an ear only if no other remaining corner lies in its triangle; otherwise
            // the cut would cross the outline.
            for (const std::uint32_t j : idx) {
                if (j != ia && j != ib && j != ic && inside_triangle(poly[j], a, b, c)) {
                    ear = false;
                    break;
                }
            }
            if (!ear) {
                continue;
            }
            out.insert(out.end(), {ia, ib, ic});
            // Only the tip goes, since its neighbours still border the rest. A convex pentagon
            // loses two tips this way and ends with three triangles, nine indices.
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            break;  // not simple: give up on the rest rather than loop
        }
    }
    // After an early stop more than three corners are left, so nothing is added here and the
    // result covers only part of the polygon.
    if (idx.size() == 3) {
        out.insert(out.end(), {idx[0], idx[1], idx[2]});
    }
    return out;
}

// A ring of points around y at height y.
void add_ring(Mesh& m, float radius, float y, int segments, std::vector<std::uint32_t>& ring) {
    ring.clear();
    // The first point is not repeated at the end, so callers close the ring with a modulo and the
    // seam shares its vertices.
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * k_pi * static_cast<float>(i) / static_cast<float>(segments);
        ring.push_back(m.add_vertex({radius * std::cos(a), y, radius * std::sin(a)}));
    }
}

// Joins two rings with two triangles per segment. Both need the same number of points, starting at
// the same angle, because points are paired by index.
void bridge_rings(Mesh& m, const std::vector<std::uint32_t>& lower, const std::vector<std::uint32_t>& upper) {
    const std::size_t n = lower.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        // The middle of the quad's diagonal, with its height dropped, points away from the y axis,
        // which is all add_triangle() needs to choose the winding.
        const Vec3 mid = (m.vertices[lower[i]].position + m.vertices[upper[j]].position) * 0.5f;
        const Vec3 outward{mid.x, 0.0f, mid.z};
        m.add_triangle(lower[i], lower[j], upper[j], outward);
        m.add_triangle(lower[i], upper[j], upper[i], outward);
    }
}

// Closes a ring with a fan around a new centre vertex. The rim vertices are shared with the wall,
// so their smoothed normals lean between wall and cap.
void cap(Mesh& m, const std::vector<std::uint32_t>& ring, float y, bool up) {
    const std::uint32_t c = m.add_vertex({0.0f, y, 0.0f});
    const Vec3 outward = up ? vec3::up : vec3::down;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        m.add_triangle(c, ring[i], ring[(i + 1) % ring.size()], outward);
    }
}

// Adds a triangle of a convex shape that holds the origin: outward is away from the origin.
void add_convex(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vec3 centroid = (m.vertices[a].position + m.vertices[b].position + m.vertices[c].position) / 3.0f;
    m.add_triangle(a, b, c, centroid);
}

// A surface of revolution about y from a profile of (radius, y) points, pole to pole.
std::shared_ptr<Mesh> lathe(std::string name, const std::vector<Vec2>& profile_ry, int segments) {
    auto m = std::make_shared<Mesh>(std::move(name));
    // The first and last profile points become single pole vertices, and only their heights are
    // used. Every point between them becomes a full ring.
    const std::uint32_t bottom = m->add_vertex({0.0f, profile_ry.front().y, 0.0f});
    std::vector<std::uint32_t> prev;
    std::vector<std::uint32_t> ring;
    for (std::size_t k = 1; k + 1 < profile_ry.size(); ++k) {
        add_ring(*m, profile_ry[k].x, profile_ry[k].y, segments, ring);
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            // The first ring has nothing below it but the pole, so it gets a fan; later rings get
            // two triangles per segment. Eight segments and a six-point profile give four rings,
            // 34 vertices and 64 triangles.
            if (prev.empty()) {
                add_convex(*m, bottom, ring[i], ring[j]);
            } else {
                add_convex(*m, prev[i], prev[j], ring[j]);
                add_convex(*m, prev[i], ring[j], ring[i]);
            }
        }
        prev = ring;
    }
    const std::uint32_t top = m->add_vertex({0.0f, profile_ry.back().y, 0.0f});
    for (std::size_t i = 0; i < prev.size(); ++i) {
        add_convex(*m, top, prev[i], prev[(i + 1) % prev.size()]);
    }
    m->smooth_normals();
    m->changed();
    return m;
}

}  // namespace

std::uint64_t Mesh::next_id() {
    // Counting starts at 1, so 0 is never handed out at first. The atomic counter keeps ids
    // distinct when meshes are made on several threads.
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1);
}

Mesh::Mesh() : m_id(next_id()) {}
Mesh::Mesh(std::string n) : name(std::move(n)), m_id(next_id()) {}
// A copy is a mesh in its own right and takes a fresh id, so that anything keyed by id does not
// confuse the two. The bounds can be copied because the vertices are the same.
Mesh::Mesh(const Mesh& other)
    : name(other.name),
      vertices(other.vertices),
      indices(other.indices),
      bone_count(other.bone_count),
      m_id(next_id()),
      m_min(other.m_min),
      m_max(other.m_max) {}

// Call this after editing the mesh. It raises the version and recomputes the bounding box; an
// empty mesh gets a zero box instead of an inverted one.
void Mesh::changed() {
    ++m_version;
    if (vertices.empty()) {
        m_min = m_max = Vec3{0.0f};
        return;
    }
    m_min = Vec3{std::numeric_limits<float>::max()};
    // lowest() is the most negative float; min() would be the smallest positive one and give wrong
    // bounds for meshes below zero.
    m_max = Vec3{std::numeric_limits<float>::lowest()};
    for (const MeshVertex& v : vertices) {
        m_min = glm::min(m_min, v.position);
        m_max = glm::max(m_max, v.position);
    }
}

// Returns the new vertex's index for add_triangle(). The upward normal is a placeholder until
// smooth_normals() runs, and the bounds are not updated here.
std::uint32_t Mesh::add_vertex(const Vec3& position, const Vec3& color) {
    vertices.push_back(MeshVertex{position, vec3::up, color});
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void Mesh::add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
    const Vec3& pa = vertices[a].position;
    const Vec3 n = glm::cross(vertices[b].position - pa, vertices[c].position - pa);
    // Only the sign matters, so outward may be rough and of any length. For a (0,0,0), b (1,0,0),
    // c (0,0,1) the cross product is (0,-1,0); with outward up, b and c change places.
    if (glm::dot(n, outward) < 0.0f) {
        std::swap(b, c);
    }
    indices.insert(indices.end(), {a, b, c});
}

void Mesh::smooth_normals() {
    std::vector<Vec3> sum(vertices.size(), Vec3{0.0f});
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = vertices[indices[i]].position;
        const Vec3& b = vertices[indices[i + 1]].position;
        const Vec3& c = vertices[indices[i + 2]].position;
        // The cross product is twice the triangle's area long, so large faces weigh more in the
        // sum than slivers.
        const Vec3 n = glm::cross(b - a, c - a);  // area weighted
        for (int k = 0; k < 3; ++k) {
            sum[indices[i + static_cast<std::size_t>(k)]] += n;
        }
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const float len = glm::length(sum[i]);
        // A vertex used by no triangle, or one whose faces cancel out, has no direction to
        // normalize and gets up instead of NaN.
        vertices[i].normal = len > 1e-12f ? sum[i] / len : vec3::up;
    }
}

void Mesh::set_color(const Vec3& color) {
    for (MeshVertex& v : vertices) {
        v.color = color;
    }
}

// Adds a transformed copy of another mesh and gives all its vertices one bone and slot, replacing
// their own. The other mesh must not be this one, because vertices grows while it is being read.
// The caller finishes with changed().
void Mesh::append(const Mesh& other, const Mat4& transform, std::uint32_t bone, std::uint32_t slot) {
    // Taken before any vertex is added, it shifts the incoming indices: with 8 vertices already
    // here, index 3 becomes 11.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals perpendicular to their surfaces under uneven scale. It
    // needs an invertible transform, so no axis may be scaled to zero.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (const MeshVertex& v : other.vertices) {
        MeshVertex w = v;
        w.position = Vec3(transform * Vec4(v.position, 1.0f));
        w.normal = glm::normalize(normal_matrix * v.normal);
        w.bone = bone;
        w.slot = slot;
        vertices.push_back(w);
    }
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        const std::uint32_t a = base + other.indices[i];
        const std::uint32_t b = base + other.indices[i + 1];
        const std::uint32_t c = base + other.indices[i + 2];
        // A mirroring transform turns every triangle inside out; swapping two corners restores the
        // outward winding.
        if (mirrored) {
            indices.insert(indices.end(), {a, c, b});
        } else {
            indices.insert(indices.end(), {a, b, c});
        }
    }
}

std::shared_ptr<Mesh> Mesh::box(const Vec3& size) {
    auto m = std::make_shared<Mesh>("box");
    const Vec3 h = size * 0.5f;
    // The bits of i choose the sides: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is therefore
    // +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        m->add_vertex({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    }
    // Each face: four corners with one coordinate fixed.
    const struct {
        // The corners must run around the face, as it is split along the diagonal from a to c; n
        // is its outward direction.
        std::uint32_t a, b, c, d;
        Vec3 n;
    } faces[] = {
        {0, 2, 6, 4, {-1, 0, 0}}, {1, 5, 7, 3, {1, 0, 0}},  {0, 4, 5, 1, {0, -1, 0}},
        {2, 3, 7, 6, {0, 1, 0}},  {0, 1, 3, 2, {0, 0, -1}}, {4, 6, 7, 5, {0, 0, 1}},
    };
    for (const auto& f : faces) {
        m->add_triangle(f.a, f.b, f.c, f.n);
        m->add_triangle(f.a, f.c, f.d, f.n);
    }
    m->smooth_normals();
    m->changed();
    return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings) {
    // Fewer than three segments enclose no volume, and two rings are the least that leave one real
    // ring between the poles.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<Vec2> profile;
    for (int k = 0; k <= rings; ++k) {
        const float phi = k_pi * static_cast<float>(k) / static_cast<float>(rings);  // from the bottom pole
        // The sine gives the ring's radius and the negated cosine its height. With two rings, k =
        // 1 is the equator: full radius at height 0.
        profile.push_back({radius * std::sin(phi), -radius * std::cos(phi)});
    }
    return lathe("sphere", profile, segments);
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments, int cap_rings) {
    segments = std::max(3, segments);
    cap_rings = std::max(1, cap_rings);
    // The height includes both caps: height 2 with radius 0.5 leaves a body from -0.5 to 0.5. If
    // the height is no more than twice the radius, the body vanishes and a sphere remains.
    const float half_body = std::max(0.0f, height * 0.5f - radius);
    std::vector<Vec2> profile;
    profile.push_back({0.0f, -half_body - radius});
    // The lower cap runs from just above the pole to the equator; the upper one below goes back
    // from the equator and stops short of its pole, which is added last.
    for (int k = 1; k <= cap_rings; ++k) {
        const float phi = 0.5f * k_pi * static_cast<float>(k) / static_cast<float>(cap_rings);
        profile.push_back({radius * std::sin(phi), -half_body - radius * std::cos(phi)});
    }
    // Without a body the two equator rings would coincide.
    for (int k = half_body > 0.0f ? 0 : 1; k < cap_rings; ++k) {
        const float phi = 0.5f * k_pi * static_cast<float>(k) / static_cast<float>(cap_rings);
        profile.push_back({radius * std::cos(phi), half_body + radius * std::sin(phi)});
    }
    profile.push_back({0.0f, half_body + radius});
    auto m = lathe("capsule", profile, segments);
    return m;
}

std::shared_ptr<Mesh> Mesh::frustum(float bottom_radius, float top_radius, float height, int segments) {
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>("frustum");
    const float h = height * 0.5f;
    std::vector<std::uint32_t> lower;
    std::vector<std::uint32_t> upper;
    add_ring(*m, bottom_radius, -h, segments, lower);
    // A top radius of zero or less makes a cone with one apex vertex, as a ring of coinciding
    // points would yield triangles without area.
    if (top_radius > 0.0f) {
        add_ring(*m, top_radius, h, segments, upper);
        bridge_rings(*m, lower, upper);
        cap(*m, upper, h, true);
    } else {
        const std::uint32_t apex = m->add_vertex({0.0f, h, 0.0f});
        for (std::size_t i = 0; i < lower.size(); ++i) {
            const Vec3 mid =
                (m->vertices[lower[i]].position + m->vertices[lower[(i + 1) % lower.size()]].position) * 0.5f;
            m->add_triangle(lower[i], lower[(i + 1) % lower.size()], apex, Vec3{mid.x, 0.0f, mid.z});
        }
    }
    cap(*m, lower, -h, false);
    m->smooth_normals();
    m->changed();
    return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
    auto m = frustum(radius, radius, height, segments);
    m->name = "cylinder";
    return m;
}

std::shared_ptr<Mesh> Mesh::plane(float width, float depth) {
    // A grid of squares about 8 units wide: fog is worked out per vertex, so a big floor needs
    // corners along its length.
    auto m = std::make_shared<Mesh>("plane");
    // A width of 20 gives ceil(2.5) = 3 squares. Above 256 units the limit of 32 applies and the
    // squares grow beyond 8 units.
    const int nx = std::clamp(static_cast<int>(std::ceil(width / 8.0f)), 1, 32);
    const int nz = std::clamp(static_cast<int>(std::ceil(depth / 8.0f)), 1, 32);
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            m->add_vertex({width * (static_cast<float>(i) / static_cast<float>(nx) - 0.5f), 0.0f,
                           depth * (static_cast<float>(j) / static_cast<float>(nz) - 0.5f)});
        }
    }
    // Vertices were added row by row with nx + 1 in each; with nx = 3, column 1 of row 2 is index
    // 9.
    const auto at = [nx](int i, int j) { return static_cast<std::uint32_t>(j * (nx + 1) + i); };
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            m->add_triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), vec3::up);
            m->add_triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), vec3::up);
        }
    }
    m->smooth_normals();
    m->changed();
    return m;
}

std::shared_ptr<Mesh> Mesh::glass_panel(float width, float depth, float thickness) {
    // A slab with its top rim bevelled inward, so the edges catch the light.
    auto m = std::make_shared<Mesh>("glass_panel");
    const float hx = width * 0.5f;
    const float hz = depth * 0.5f;
    const float hy = thickness * 0.5f;
    // Measured from the shorter side, so the inner rectangle stays well open: a 2 by 1 panel gets
    // a bevel of 0.06.
    const float bevel = std::min({width, depth}) * 0.06f;
    const std::vector<Vec2> outer{{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}};
    const std::vector<Vec2> inner{{-hx + bevel, -hz + bevel},
                                  {hx - bevel, -hz + bevel},
                                  {hx - bevel, hz - bevel},
                                  {-hx + bevel, hz - bevel}};
    std::vector<std::uint32_t> bottom;
    std::vector<std::uint32_t> top_outer;
    std::vector<std::uint32_t> top_inner;
    for (const Vec2& p : outer) {
        bottom.push_back(m->add_vertex({p.x, -hy, p.y}));
    }
    for (const Vec2& p : outer) {
        // The outer rim sits below the top face, and the slope from here up to the inner rim is
        // the bevel.
        top_outer.push_back(m->add_vertex({p.x, hy * 0.4f, p.y}));
    }
    for (const Vec2& p : inner) {
        top_inner.push_back(m->add_vertex({p.x, hy, p.y}));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t j = (i + 1) % 4;
        const Vec2 mid = (outer[i] + outer[j]) * 0.5f;
        const Vec3 side{mid.x, 0.0f, mid.y};
        m->add_triangle(bottom[i], bottom[j], top_outer[j], side);
        m->add_triangle(bottom[i], top_outer[j], top_outer[i], side);
        // The bevel faces both out and up, so the upward part is scaled by the panel's size to
        // stay comparable with the sideways part.
        const Vec3 rim = side + vec3::up * (hx + hz);
        m->add_triangle(top_outer[i], top_outer[j], top_inner[j], rim);
        m->add_triangle(top_outer[i], top_inner[j], top_inner[i], rim);
    }
    m->add_triangle(top_inner[0], top_inner[1], top_inner[2], vec3::up);
    m->add_triangle(top_inner[0], top_inner[2], top_inner[3], vec3::up);
    m->add_triangle(bottom[0], bottom[1], bottom[2], vec3::down);
    m->add_triangle(bottom[0], bottom[2], bottom[3], vec3::down);
    m->smooth_normals();
    m->changed();
    return m;
}

std::shared_ptr<Mesh> Mesh::prism(const std::vector<Vec2>& outline_in, float height) {
    auto m = std::make_shared<Mesh>("prism");
    // Fewer than three points enclose nothing; the result is an empty mesh, still given valid zero
    // bounds.
    if (outline_in.size() < 3) {
        m->changed();
        return m;
    }
    std::vector<Vec2> outline = outline_in;
    // Both triangulate() and the outward rule for the walls need a counter-clockwise outline, so a
    // clockwise one is turned round in a copy.
    if (signed_area(outline) < 0.0f) {
        std::reverse(outline.begin(), outline.end());
    }
    const float h = height * 0.5f;
    std::vector<std::uint32_t> lower;
    std::vector<std::uint32_t> upper;
    for (const Vec2& p : outline) {
        lower.push_back(m->add_vertex({p.x, -h, p.y}));
    }
    for (const Vec2& p : outline) {
        upper.push_back(m->add_vertex({p.x, h, p.y}));
    }
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        // Outward of a counter-clockwise edge (seen from above) is to its right.
        const Vec2 e = outline[j] - outline[i];
        // For the edge direction (1, 0) this gives (0, 0, -1), away from an interior that lies at
        // larger z.
        const Vec3 outward{e.y, 0.0f, -e.x};
        m->add_triangle(lower[i], lower[j], upper[j], outward);
        m->add_triangle(lower[i], upper[j], upper[i], outward);
    }
    const auto tris = triangulate(outline);
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        // One triangulation serves both ends, because the two rings list their points in the same
        // order; add_triangle() flips the winding for the bottom. Concave outlines such as the
        // star need this instead of a fan.
        m->add_triangle(upper[tris[t]], upper[tris[t + 1]], upper[tris[t + 2]], vec3::up);
        m->add_triangle(lower[tris[t]], lower[tris[t + 1]], lower[tris[t + 2]], vec3::down);
    }
    m->smooth_normals();
    m->changed();
    return m;
}

// Outlines run counter-clockwise around the centre and stay within about two thirds of the radius,
// leaving a plain border on the candy's disc.
std::vector<Vec2> Mesh::candy_outline(CandyShape shape, float radius) {
    std::vector<Vec2> p;
    const float r = radius;
    switch (shape) {
        case CandyShape::Circle:
            for (int i = 0; i < 24; ++i) {
                const float a = 2.0f * k_pi * static_cast<float>(i) / 24.0f;
                p.push_back({0.55f * r * std::cos(a), 0.55f * r * std::sin(a)});
            }
            break;
        case CandyShape::Triangle:
            for (int i = 0; i < 3; ++i) {
                // Starting at a quarter turn points one corner along +y; the others follow a third
                // of a turn apart.
                const float a = 0.5f * k_pi + 2.0f * k_pi * static_cast<float>(i) / 3.0f;
                p.push_back({0.62f * r * std::cos(a), 0.62f * r * std::sin(a) - 0.06f * r});
            }
            break;
        case CandyShape::Star:
            for (int i = 0; i < 10; ++i) {
                const float a = 0.5f * k_pi + 2.0f * k_pi * static_cast<float>(i) / 10.0f;
                // Even points are tips and odd ones notches, so ten points make a five-pointed
                // star.
                const float rr = (i % 2 == 0) ? 0.64f * r : 0.27f * r;
                p.push_back({rr * std::cos(a), rr * std::sin(a)});
            }
            break;
        case CandyShape::Umbrella: {
            // Canopy over the top, then the stick and its hook below.
            for (int i = 0; i <= 12; ++i) {
                const float a = k_pi * static_cast<float>(i) / 12.0f;
                p.push_back({0.55f * r * std::cos(a), 0.02f * r + 0.5f * r * std::sin(a)});
            }
            p.push_back({-0.04f * r, 0.02f * r});
            p.push_back({-0.04f * r, -0.35f * r});
            // Starts at 1 because the angle at 0 would repeat the stick's lower left corner at
            // -0.04r.
            for (int i = 1; i <= 6; ++i) {
                const float a = k_pi + k_pi * static_cast<float>(i) / 6.0f;  // under and round to the right
                p.push_back({0.06f * r + 0.10f * r * std::cos(a), -0.35f * r + 0.10f * r * std::sin(a)});
            }
            // Goes back along the hook's inner edge around the same centre. Radii of 0.10r and
            // 0.02r leave a hook 0.08r thick, as wide as the stick.
            for (int i = 5; i >= 1; --i) {
                const float a = k_pi + k_pi * static_cast<float>(i) / 6.0f;
                p.push_back({0.06f * r + 0.02f * r * std::cos(a), -0.35f * r + 0.02f * r * std::sin(a)});
            }
            p.push_back({0.04f * r, -0.35f * r});
            p.push_back({0.04f * r, 0.02f * r});
            break;
        }
    }
    return p;
}

std::shared_ptr<Mesh> Mesh::candy(CandyShape shape, float radius, float thickness) {
    auto disc = cylinder(radius, thickness, 28);
    disc->set_color({0.93f, 0.66f, 0.28f});
    // The stamp is centred on the disc's top face, so half of it is sunk. At thickness 0.2 the
    // disc ends at 0.1 and the stamp reaches from 0.075 to 0.125.
    auto stamp = prism(candy_outline(shape, radius), thickness * 0.25f);
    stamp->set_color({0.74f, 0.44f, 0.14f});
    auto m = std::make_shared<Mesh>("candy");
    m->append(*disc, Mat4(1.0f));
    // Raised a little above the disc so the two surfaces never fight for the same depth.
    m->append(*stamp, glm::translate(Mat4(1.0f), Vec3{0.0f, thickness * 0.5f, 0.0f}));
    // The appended parts bring their normals along, so only the bounds and version need
    // refreshing.
    m->changed();
    return m;
}

// Built on first use and then shared by all callers, as are the other unit meshes; editing one
// would change it everywhere, so edit a copy.
const std::shared_ptr<Mesh>& Mesh::unit_box() {
    static const std::shared_ptr<Mesh> m = box(Vec3{1.0f});
    return m;
}

const std::shared_ptr<Mesh>& Mesh::unit_sphere() {
    static const std::shared_ptr<Mesh> m = sphere(0.5f, 8, 5);
    return m;
}

const std::shared_ptr<Mesh>& Mesh::unit_cylinder() {
    static const std::shared_ptr<Mesh> m = cylinder(0.5f, 1.0f, 10);
    return m;
}

const std::shared_ptr<Mesh>& Mesh::unit_capsule() {
    // Six sides and pointed caps: crowds draw hundreds of these every frame.
    static const std::shared_ptr<Mesh> m = capsule(0.5f, 2.0f, 6, 1);
    return m;
}

const std::shared_ptr<Mesh>& Mesh::unit_plane() {
    // One unit is under the 8-unit grid step, so this is a single square. Scaling it up adds no
    // corners, whereas plane() with the real size does.
    static const std::shared_ptr<Mesh> m = plane(1.0f, 1.0f);
    return m;
}

}  // namespace pp
