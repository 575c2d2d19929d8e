#include "engine/nav/nav_mesh_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/recast_include.h"
#include "engine/physics/collider.h"

namespace pp {

namespace {

constexpr unsigned short k_walk_flag = 1;
constexpr int k_max_path = 256;
constexpr int k_max_corners = 32;
// A destination further than this from the mesh counts as off the mesh.
constexpr float k_on_mesh_slack = 0.5f;
// A new destination this close to the old one moves the end of the current path instead of
// planning a new one, so an agent chasing a moving target keeps an exact remaining distance.
constexpr float k_adjust_distance = 3.0f;
// Walking resumes when a stopped agent is this much further than its stopping distance.
constexpr float k_resume_slack = 0.25f;
constexpr float k_max_agent_radius = 2.0f;

const float* f3(const Vec3& v) {
    return &v.x;
}
Vec3 v3(const float* f) {
    return Vec3{f[0], f[1], f[2]};
}
float flat_distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
std::string text(const Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}
std::string describe(const Component& c) {
    return c.type_name() + " on \"" + c.name() + "\"";
}

// Triangles for Recast, with the area of each: walkable where the source is walkable and the
// triangle faces up steeply enough, otherwise solid but not walked on.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    float walkable_cos = 0.7f;

    void add(const Vec3& a, const Vec3& b, const Vec3& c, bool walkable) {
        const Vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        if (!(len > 1e-12f) || !finite(a) || !finite(b) || !finite(c)) {
            return;
        }
        const int base = static_cast<int>(verts.size() / 3);
        for (const Vec3* p : {&a, &b, &c}) {
            verts.insert(verts.end(), {p->x, p->y, p->z});
        }
        tris.insert(tris.end(), {base, base + 1, base + 2});
        areas.push_back(walkable && n.y / len >= walkable_cos ? RC_WALKABLE_AREA : RC_NULL_AREA);
    }

    // A closed box or an approximating box, faces turned outward.
    void add_box(const Transform& t, const Vec3& center, const Vec3& half, bool walkable) {
        Vec3 c[8];
        for (int i = 0; i < 8; ++i) {
            const Vec3 s{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
            c[i] = t.transform_point(center + s * half);
        }
        const Vec3 mid = t.transform_point(center);
        static constexpr int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                            {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : faces) {
            const Vec3 a = c[f[0]];
            const Vec3 b = c[f[1]];
            const Vec3 d = c[f[2]];
            const Vec3 e = c[f[3]];
            const Vec3 n = glm::cross(b - a, d - a);
            const bool outward = glm::dot(n, (a + d) * 0.5f - mid) >= 0.0f;
            if (outward) {
                add(a, b, d, walkable);
                add(a, d, e, walkable);
            } else {
                add(a, d, b, walkable);
                add(a, e, d, walkable);
            }
        }
    }

    // A mesh whose winding is unknown: closed meshes are turned outward, open ones upward.
    void add_mesh(const Transform& t, const std::vector<Vec3>& v, const std::vector<std::uint32_t>& idx,
                  bool walkable) {
        std::vector<Vec3> w;
        w.reserve(v.size());
        for (const Vec3& p : v) {
            w.push_back(t.transform_point(p));
        }
        double volume = 0.0;
        double up = 0.0;
        Vec3 lo{1e30f};
        Vec3 hi{-1e30f};
        const std::size_t n = idx.size() / 3;
        for (std::size_t i = 0; i < n; ++i) {
            const Vec3& a = w[idx[3 * i]];
            const Vec3& b = w[idx[3 * i + 1]];
            const Vec3& c = w[idx[3 * i + 2]];
            volume += static_cast<double>(glm::dot(a, glm::cross(b, c)));
            up += static_cast<double>(glm::cross(b - a, c - a).y);
            lo = glm::min(lo, glm::min(a, glm::min(b, c)));
            hi = glm::max(hi, glm::max(a, glm::max(b, c)));
        }
        const Vec3 ext = hi - lo;
        const double box = static_cast<double>(ext.x) * ext.y * ext.z;
        const bool closed = box > 1e-9 && std::fabs(volume) > 1e-3 * box;
        const bool flip = closed ? volume < 0.0 : up < 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const Vec3& a = w[idx[3 * i]];
            const Vec3& b = w[idx[3 * i + 1]];
            const Vec3& c = w[idx[3 * i + 2]];
            if (flip) {
                add(a, c, b, walkable);
            } else {
                add(a, b, c, walkable);
            }
        }
    }

    void add_collider(const Collider& col, bool walkable) {
        const Transform& t = col.game_object().transform();
        if (const auto* box = dynamic_cast<const BoxCollider*>(&col)) {
            add_box(t, box->center(), box->size() * 0.5f, walkable);
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&col)) {
            add_box(t, sphere->center(), Vec3{sphere->radius()}, walkable);
        } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&col)) {
            Vec3 half{capsule->radius()};
            half[capsule->direction()] = std::max(capsule->radius(), capsule->height() * 0.5f);
            add_box(t, capsule->center(), half, walkable);
        } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&col)) {
            add_mesh(t, mesh->vertices(), mesh->indices(), walkable);
        }
    }
};

void gather(const GameObject& g, const NavMeshSource& source, Geometry& geo, bool top) {
    if (!top && g.get_component<NavMeshSource>()) {
        return;  // a nested source brings its own geometry
    }
    for (const auto& c : g.components()) {
        if (const auto* col = dynamic_cast<const Collider*>(c.get());
            col && col->is_active_and_enabled() && !col->is_trigger()) {
            geo.add_collider(*col, source.walkable());
        }
    }
    for (const GameObject* child : g.transform().children()) {
        if (child->active_in_hierarchy()) {
            gather(*child, source, geo, false);
        }
    }
}

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;
using NavMeshPtr = std::unique_ptr<dtNavMesh, Freer<dtNavMesh, dtFreeNavMesh>>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, Freer<dtNavMeshQuery, dtFreeNavMeshQuery>>;
using CrowdPtr = std::unique_ptr<dtCrowd, Freer<dtCrowd, dtFreeCrowd>>;

// Detour's nearest search keeps the first polygon at the least distance, and a polygon right
// under the point (within the climb) is at distance zero: once one is found, no later one can
// take its place, so the search stops measuring there.
class FirstUnder final : public dtPolyQuery {
  public:
    FirstUnder(const dtNavMeshQuery& query, const float* at) : m_query(query), m_point(at) {}

    void process(const dtMeshTile* tile, dtPoly** /*polys*/, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count && !ref; ++i) {
            float closest[3];
            bool over = false;
            m_query.closestPointOnPoly(refs[i], m_point, closest, &over);
            // The distance as Detour measures it.
            const float dx = m_point[0] - closest[0];
            const float dy = m_point[1] - closest[1];
            const float dz = m_point[2] - closest[2];
            bool zero = false;
            if (over) {
                const float above = std::fabs(dy) - tile->header->walkableClimb;
                zero = !(above > 0.0f) || above * above == 0.0f;
            } else {
                zero = dx * dx == 0.0f && dy * dy == 0.0f && dz * dz == 0.0f;
            }
            if (zero) {
                ref = refs[i];
                dtVcopy(point, closest);
            }
        }
    }

    dtPolyRef ref = 0;
    float point[3] = {};

  private:
    const dtNavMeshQuery& m_query;
    const float* m_point;
};

}  // namespace

struct NavMeshWorldImpl {
    std::vector<NavMeshSource*> sources;
    NavMeshPtr nav;
    QueryPtr query;
    CrowdPtr crowd;
    int crowd_capacity = 0;
    int polygons = 0;
    dtQueryFilter filter;
    Vec3 bmin{0.0f};
    Vec3 bmax{0.0f};
    float climb = 0.0f;        // the mesh's walkable climb, as its tile holds it
    unsigned mesh_serial = 1;  // changes whenever the mesh does; agents' remembered searches hold it

    // A corridor's target and path on a mesh, bit for bit; mesh 0 holds nothing.
    struct CorridorSeen {
        unsigned mesh = 0;
        float target[3] = {};
        std::vector<dtPolyRef> path;

        bool matches(const dtPathCorridor& c, unsigned serial) const {
            const auto n = static_cast<std::size_t>(c.getPathCount());
            return mesh == serial && std::memcmp(target, c.getTarget(), sizeof target) == 0 &&
                   path.size() == n && std::equal(c.getPath(), c.getPath() + n, path.begin());
        }
        void take(const dtPathCorridor& c, unsigned serial) {
            mesh = serial;
            std::memcpy(target, c.getTarget(), sizeof target);
            path.assign(c.getPath(), c.getPath() + c.getPathCount());
        }
    };
    // The last length measured along each crowd slot's corridor and everything the measure reads:
    // an agent standing still, or asked twice between two crowd updates, is not measured again.
    struct Measure {
        CorridorSeen corridor;
        float npos[3] = {};
        float pos[3] = {};
        float length = 0.0f;
    };
    std::vector<Measure> measures;
    // The last move of each crowd slot's corridor end that changed nothing: the same move again
    // changes nothing either, so a target standing still is not searched for again.
    struct StillEnd {
        CorridorSeen corridor;
        float placed[3] = {};
    };
    std::vector<StillEnd> still_ends;
    bool move_corridor_end(int index, dtPathCorridor& corridor, const Vec3& placed);

    bool join(NavMeshAgent& a, Log& log);
    float corridor_length(int index, dtCrowdAgent& ag);
    float corner_length(dtCrowdAgent& ag) const;
    float straight_length(const dtCrowdAgent& ag) const;
    bool inside(dtPolyRef ref, const float* point) const;

    // The nearest polygon, searching ever wider up to `max_distance`.
    bool nearest(const Vec3& p, float max_distance, dtPolyRef& ref, Vec3& out) const {
        if (!query) {
            return false;
        }
        if (nearest_under(p, ref, out)) {
            return glm::distance(out, p) <= max_distance;
        }
        const float span = std::max(glm::length(bmax - bmin), 1.0f) * 2.0f;
        float reach = 2.0f;
        for (;;) {
            const float ext[3] = {reach, reach * 2.0f, reach};
            ref = 0;
            float found[3];
            if (dtStatusSucceed(query->findNearestPoly(f3(p), ext, &filter, &ref, found)) && ref) {
                out = v3(found);
                return glm::distance(out, p) <= max_distance;
            }
            if (reach > span || reach > max_distance) {
                return false;
            }
            reach *= 4.0f;
        }
    }

    // Most points asked about stand on the mesh, and searching the polygons round them is most of
    // the cost of a search. Detour counts a polygon right under a point (within the climb) as at
    // distance zero and keeps the first one at the least distance, in an order that a smaller box
    // only thins out; so when a box just round the point holds a polygon at distance zero, the
    // first such is what the first, wider box of `nearest` finds too.
    bool nearest_under(const Vec3& p, dtPolyRef& ref, Vec3& out) const {
        constexpr float k_reach = 0.1f;
        const float ext[3] = {k_reach, climb + k_reach, k_reach};
        if (!finite(p) || !(ext[1] <= 4.0f)) {
            return false;
        }
        FirstUnder first(*query, f3(p));
        if (!dtStatusSucceed(query->queryPolygons(f3(p), ext, &filter, &first)) || !first.ref) {
            return false;
        }
        ref = first.ref;
        out = v3(first.point);
        return true;
    }
};

NavMeshWorld::NavMeshWorld(Engine& engine) : m_engine(&engine), m_impl(std::make_unique<NavMeshWorldImpl>()) {
    m_impl->filter.setIncludeFlags(k_walk_flag);
}

NavMeshWorld::~NavMeshWorld() {
    for (NavMeshAgent* a : m_agents) {
        a->m_world = nullptr;
        a->m_crowd_index = -1;
    }
}

void NavMeshWorld::set_settings(const NavMeshBuildSettings& s) {
    NavMeshBuildSettings fixed = s;
    auto positive = [&](float& v, float fallback, const char* name) {
        if (!std::isfinite(v) || v <= 0.0f) {
            m_engine->log().warning(std::string("navigation mesh settings: ") + name +
                                    " must be positive; using " + std::to_string(fallback));
            v = fallback;
        }
    };
    const NavMeshBuildSettings d;
    positive(fixed.agent_radius, d.agent_radius, "agent_radius");
    positive(fixed.agent_height, d.agent_height, "agent_height");
    positive(fixed.cell_size, d.cell_size, "cell_size");
    positive(fixed.cell_height, d.cell_height, "cell_height");
    if (!std::isfinite(fixed.agent_max_climb) || fixed.agent_max_climb < 0.0f) {
        fixed.agent_max_climb = d.agent_max_climb;
    }
    if (!std::isfinite(fixed.agent_max_slope) || fixed.agent_max_slope < 0.0f ||
        fixed.agent_max_slope > 89.0f) {
        fixed.agent_max_slope =
            std::clamp(std::isfinite(fixed.agent_max_slope) ? fixed.agent_max_slope : 45.0f, 0.0f, 89.0f);
    }
    m_settings = fixed;
    m_dirty = true;
}

bool NavMeshWorld::has_mesh() const {
    return m_impl->nav != nullptr;
}
int NavMeshWorld::polygon_count() const {
    return m_impl->polygons;
}

void NavMeshWorld::scene_loaded(int /*build_index*/) {
    rebuild_if_needed();
}

void NavMeshWorld::rebuild_if_needed() {
    if (!m_dirty) {
        return;
    }
    m_dirty = false;
    if (!m_impl->sources.empty()) {
        (void)build();
        return;
    }
    // A scene without sources has no mesh, and nothing to warn about.
    for (NavMeshAgent* a : m_agents) {
        a->m_crowd_index = -1;
    }
    m_impl->crowd.reset();
    m_impl->crowd_capacity = 0;
    m_impl->query.reset();
    m_impl->nav.reset();
    ++m_impl->mesh_serial;
    m_impl->polygons = 0;
}

bool NavMeshWorld::build() {
    NavMeshWorldImpl& w = *m_impl;
    m_dirty = false;
    // Agents leave the old crowd; they rejoin the new one at their current places.
    for (NavMeshAgent* a : m_agents) {
        a->m_crowd_index = -1;
        a->m_destination_pending = a->m_has_destination;
        a->m_params_dirty = true;
    }
    w.crowd.reset();
    w.crowd_capacity = 0;
    w.query.reset();
    w.nav.reset();
    ++w.mesh_serial;
    w.polygons = 0;

    const NavMeshBuildSettings& s = m_settings;
    Geometry geo;
    geo.walkable_cos = std::cos(s.agent_max_slope * 3.14159265f / 180.0f);
    bool any_walkable_source = false;
    for (const NavMeshSource* src : w.sources) {
        const GameObject& g = src->game_object();
        if (src->has_mesh()) {
            geo.add_mesh(g.transform(), src->vertices(), src->indices(), src->walkable());
        } else {
            gather(g, *src, geo, true);
        }
        any_walkable_source = any_walkable_source || src->walkable();
    }
    const bool any_walkable =
        std::find(geo.areas.begin(), geo.areas.end(), RC_WALKABLE_AREA) != geo.areas.end();
    if (!any_walkable) {
        m_engine->log().warning(
            any_walkable_source
                ? "navigation mesh not built: the walkable sources have no surface flat enough "
                  "to walk on"
                : "navigation mesh not built: no walkable geometry (add a NavMeshSource to the "
                  "floor's object)");
        return false;
    }

    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.agent_max_slope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const int nverts = static_cast<int>(geo.verts.size() / 3);
    const int ntris = static_cast<int>(geo.tris.size() / 3);
    rcCalcBounds(geo.verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Enough room above the highest surface for an agent to stand on it.
    cfg.bmax[1] += s.agent_height;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // A huge scene would need a grid too big for one tile: coarsen it rather than fail.
    constexpr long k_max_cells = 4'000'000;
    while (static_cast<long>(cfg.width) * cfg.height > k_max_cells) {
        cfg.cs *= 1.5f;
        cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
        cfg.detailSampleDist = cfg.cs * 6.0f;
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
        m_engine->log().warning("navigation mesh: the scene is large; the cell size was raised to " +
                                std::to_string(cfg.cs));
    }
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);

    auto fail = [&](const char* step) {
        m_engine->log().error(std::string("navigation mesh not built: ") + step + " failed");
        return false;
    };
    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        return fail("the height field");
    }
    if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nverts, geo.tris.data(), geo.areas.data(), ntris,
                              *solid, cfg.walkableClimb)) {
        return fail("rasterising the geometry");
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return fail("the compact height field");
    }
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        return fail("keeping clear of the walls");
    }
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return fail("the regions");
    }
    ContoursPtr cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        return fail("the contours");
    }
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        return fail("the polygons");
    }
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        return fail("the height detail");
    }
    if (pmesh->npolys == 0) {
        m_engine->log().warning(
            "navigation mesh not built: no walkable area is wide enough for an agent of radius " +
            std::to_string(s.agent_radius));
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? k_walk_flag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agent_height;
    params.walkableRadius = s.agent_radius;
    params.walkableClimb = s.agent_max_climb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        return fail("packing the mesh (too many vertices for one tile?)");
    }
    NavMeshPtr nav(dtAllocNavMesh());
    if (!nav || dtStatusFailed(nav->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return fail("loading the mesh");
    }
    QueryPtr query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(nav.get(), 4096))) {
        return fail("the path finder");
    }
    w.nav = std::move(nav);
    w.query = std::move(query);
    w.polygons = pmesh->npolys;
    w.bmin = v3(pmesh->bmin);
    w.bmax = v3(pmesh->bmax);
    w.climb = static_cast<const dtNavMesh&>(*w.nav).getTile(0)->header->walkableClimb;
    return true;
}

bool NavMeshWorld::sample_position(const Vec3& point, Vec3& nearest, float max_distance) const {
    if (!finite(point)) {
        return false;
    }
    dtPolyRef ref = 0;
    return m_impl->nearest(point, max_distance, ref, nearest);
}

bool NavMeshWorld::find_path(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
    corners.clear();
    NavMeshWorldImpl& w = *m_impl;
    const float inf = std::numeric_limits<float>::infinity();
    dtPolyRef start = 0;
    dtPolyRef end = 0;
    Vec3 a;
    Vec3 b;
    if (!finite(from) || !finite(to) || !w.nearest(from, inf, start, a) || !w.nearest(to, inf, end, b)) {
        return false;
    }
    dtPolyRef path[k_max_path];
    int npath = 0;
    w.query->findPath(start, end, f3(a), f3(b), &w.filter, path, &npath, k_max_path);
    if (npath == 0) {
        return false;
    }
    Vec3 goal = b;
    if (path[npath - 1] != end) {
        // Unreachable: go as near as that last polygon allows.
        float closest[3];
        w.query->closestPointOnPoly(path[npath - 1], f3(b), closest, nullptr);
        goal = v3(closest);
    }
    float straight[k_max_path * 3];
    int nstraight = 0;
    w.query->findStraightPath(f3(a), f3(goal), path, npath, straight, nullptr, nullptr, &nstraight,
                              k_max_path);
    for (int i = 0; i < nstraight; ++i) {
        corners.push_back(v3(&straight[3 * i]));
    }
    return !corners.empty();
}

// --- agents ---------------------------------------------------------------------------------------

namespace {

dtCrowdAgentParams agent_params(const NavMeshAgent& a, bool halted) {
    dtCrowdAgentParams p{};
    p.radius = std::min(a.radius(), k_max_agent_radius);
    p.height = a.height();
    p.maxAcceleration = a.acceleration();
    p.maxSpeed = halted ? 0.0f : a.speed();
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.separationWeight = 2.0f;
    return p;
}

}  // namespace

void NavMeshWorld::ensure_crowd() {
    NavMeshWorldImpl& w = *m_impl;
    const int needed = static_cast<int>(m_agents.size());
    if (w.crowd && needed <= w.crowd_capacity) {
        return;
    }
    int capacity = 64;
    while (capacity < needed) {
        capacity *= 2;
    }
    // Everyone joins the new crowd where they stand.
    for (NavMeshAgent* a : m_agents) {
        a->m_crowd_index = -1;
        a->m_destination_pending = a->m_has_destination;
        a->m_params_dirty = true;
    }
    w.crowd.reset(dtAllocCrowd());
    w.crowd_capacity = capacity;
    w.measures.clear();
    w.still_ends.clear();
    if (!w.crowd || !w.crowd->init(capacity, k_max_agent_radius, w.nav.get())) {
        w.crowd.reset();
        w.crowd_capacity = 0;
        m_engine->log().error("the navigation crowd could not be made; agents stand still");
        return;
    }
    w.crowd->getEditableFilter(0)->setIncludeFlags(k_walk_flag);
    // Detour's default velocity sampling is its finest and costs most of a crowd update; a
    // medium grid keeps fighters clear of each other at a third of the cost.
    dtObstacleAvoidanceParams avoid = *w.crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    w.crowd->setObstacleAvoidanceParams(0, &avoid);
}

void NavMeshWorld::add_source(NavMeshSource& source) {
    m_impl->sources.push_back(&source);
    m_dirty = true;
}

void NavMeshWorld::remove_source(NavMeshSource& source) {
    auto& s = m_impl->sources;
    s.erase(std::remove(s.begin(), s.end(), &source), s.end());
    m_dirty = true;
}

void NavMeshWorld::add_agent(NavMeshAgent& agent) {
    if (std::find(m_agents.begin(), m_agents.end(), &agent) == m_agents.end()) {
        m_agents.push_back(&agent);
    }
    agent.m_crowd_index = -1;
    agent.m_params_dirty = true;
    agent.m_destination_pending = agent.m_has_destination;
}

void NavMeshWorld::remove_agent(NavMeshAgent& agent) {
    if (m_impl->crowd && agent.m_crowd_index >= 0) {
        m_impl->crowd->removeAgent(agent.m_crowd_index);
    }
    agent.m_crowd_index = -1;
    m_agents.erase(std::remove(m_agents.begin(), m_agents.end(), &agent), m_agents.end());
}

namespace {

// Puts an agent into the crowd at its object's place on the mesh; false when there is no mesh
// under or near it.
}  // namespace

bool NavMeshWorldImpl::join(NavMeshAgent& a, Log& log) {
    NavMeshWorldImpl& w = *this;
    const Vec3 at = a.game_object().transform().position();
    dtPolyRef ref = 0;
    Vec3 placed;
    if (!w.nearest(at, std::numeric_limits<float>::infinity(), ref, placed)) {
        return false;
    }
    if (flat_distance(at, placed) > k_on_mesh_slack || std::fabs(at.y - placed.y) > a.height()) {
        log.warning(a.type_name() + " on \"" + a.name() + "\": " + text(at) +
                    " is off the navigation mesh; the agent starts at the nearest point " + text(placed));
    }
    const dtCrowdAgentParams p = agent_params(a, a.is_stopped());
    const int idx = w.crowd->addAgent(f3(placed), &p);
    if (idx < 0) {
        return false;
    }
    a.m_crowd_index = idx;
    a.m_params_dirty = false;
    a.m_arrived = false;
    return true;
}

void NavMeshWorld::apply_destination(NavMeshAgent& a) {
    NavMeshWorldImpl& w = *m_impl;
    if (!w.crowd || a.m_crowd_index < 0) {
        return;  // applied when the agent joins the crowd
    }
    a.m_destination_pending = false;
    // A target that has not moved (a fighter standing to kick) is where it was on the same mesh.
    NavMeshAgent::NearestSearch& last = a.m_last_search;
    if (last.mesh != w.mesh_serial || std::memcmp(&last.point, &a.m_requested, sizeof last.point) != 0) {
        last.mesh = w.mesh_serial;
        last.point = a.m_requested;
        dtPolyRef found = 0;
        last.found = w.nearest(a.m_requested, std::numeric_limits<float>::infinity(), found, last.placed);
        last.ref = found;
    }
    if (!last.found) {
        return;
    }
    const auto ref = static_cast<dtPolyRef>(last.ref);
    const Vec3 placed = last.placed;
    const bool off = flat_distance(a.m_requested, placed) > k_on_mesh_slack ||
                     std::fabs(a.m_requested.y - placed.y) > a.height();
    if (off && !a.m_warned_off_mesh) {
        a.m_warned_off_mesh = true;
        m_engine->log().warning(describe(a) + ": destination " + text(a.m_requested) +
                                " is off the navigation mesh; going to the nearest point " + text(placed));
    } else if (!off) {
        a.m_warned_off_mesh = false;
    }
    a.m_destination = placed;
    dtCrowdAgent* ag = w.crowd->getEditableAgent(a.m_crowd_index);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0 &&
        glm::distance(v3(ag->targetPos), placed) < k_adjust_distance) {
        if (w.move_corridor_end(a.m_crowd_index, ag->corridor, placed) &&
            flat_distance(v3(ag->corridor.getTarget()), placed) < 0.01f) {
            dtVcopy(ag->targetPos, ag->corridor.getTarget());
            ag->targetRef = ag->corridor.getLastPoly();
            return;
        }
    }
    w.crowd->requestMoveTarget(a.m_crowd_index, ref, f3(placed));
}

bool NavMeshWorldImpl::move_corridor_end(int index, dtPathCorridor& corridor, const Vec3& placed) {
    const auto slot = static_cast<std::size_t>(index);
    if (slot >= still_ends.size()) {
        still_ends.resize(slot + 1);
    }
    StillEnd& e = still_ends[slot];
    if (std::memcmp(e.placed, f3(placed), sizeof e.placed) == 0 &&
        e.corridor.matches(corridor, mesh_serial)) {
        return true;
    }
    std::memcpy(e.placed, f3(placed), sizeof e.placed);
    e.corridor.take(corridor, mesh_serial);
    const bool moved = corridor.moveTargetPosition(f3(placed), query.get(), &filter);
    if (!moved || !e.corridor.matches(corridor, mesh_serial)) {
        e.corridor.mesh = 0;
    }
    return moved;
}

float NavMeshWorld::remaining_distance(const NavMeshAgent& a) const {
    if (!a.m_has_destination) {
        return 0.0f;
    }
    NavMeshWorldImpl& w = *m_impl;
    if (!w.crowd || a.m_crowd_index < 0) {
        return glm::distance(a.game_object().transform().position(), a.m_requested);
    }
    dtCrowdAgent* ag = w.crowd->getEditableAgent(a.m_crowd_index);
    const Vec3 pos = v3(ag->npos);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->corridor.getPathCount() == 0) {
        // The crowd plans at its next update; measure a path of our own meanwhile.
        std::vector<Vec3> corners;
        if (!find_path(pos, a.m_destination, corners)) {
            return glm::distance(pos, a.m_destination);
        }
        float length = 0.0f;
        for (std::size_t i = 1; i < corners.size(); ++i) {
            length += glm::distance(corners[i - 1], corners[i]);
        }
        return length;
    }
    return w.corridor_length(a.m_crowd_index, *ag);
}

float NavMeshWorldImpl::corner_length(dtCrowdAgent& ag) const {
    dtPathCorridor& corridor = ag.corridor;
    float verts[k_max_corners * 3];
    unsigned char flags[k_max_corners];
    dtPolyRef polys[k_max_corners];
    const int n = corridor.findCorners(verts, flags, polys, k_max_corners, query.get(), &filter);
    float total = 0.0f;
    Vec3 prev = v3(ag.npos);
    for (int i = 0; i < n; ++i) {
        const Vec3 c = v3(&verts[3 * i]);
        total += glm::distance(prev, c);
        prev = c;
    }
    if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) {
        total += glm::distance(prev, v3(corridor.getTarget()));
    }
    return total;
}

// With both ends inside the corridor's one polygon, Detour's straight path is just its two ends,
// unclamped; the start is the corridor's own position and so pruned from the corners, and the sum
// above comes to this one distance, added up the same way.
float NavMeshWorldImpl::straight_length(const dtCrowdAgent& ag) const {
    return glm::distance(v3(ag.npos), v3(ag.corridor.getTarget()));
}

// Inside as Detour's own boundary clamp decides it, with the same test on the same vertices.
bool NavMeshWorldImpl::inside(dtPolyRef ref, const float* point) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(nav->getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_GROUND) {
        return false;
    }
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i) {
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    }
    // The clamp's own test also measures every edge; this one only counts crossings, the same way.
    return dtPointInPolygon(point, verts, nv);
}

float NavMeshWorldImpl::corridor_length(int index, dtCrowdAgent& ag) {
    dtPathCorridor& corridor = ag.corridor;
    const auto slot = static_cast<std::size_t>(index);
    if (slot >= measures.size()) {
        measures.resize(slot + 1);
    }
    Measure& m = measures[slot];
    // Bit for bit: the corners are a function of exactly these and of the mesh.
    if (std::memcmp(m.npos, ag.npos, sizeof m.npos) == 0 &&
        std::memcmp(m.pos, corridor.getPos(), sizeof m.pos) == 0 &&
        m.corridor.matches(corridor, mesh_serial)) {
        return m.length;
    }
    const dtPolyRef* path = corridor.getPath();
    m.length = corridor.getPathCount() == 1 && inside(path[0], corridor.getPos()) &&
                       inside(path[0], corridor.getTarget())
                   ? straight_length(ag)
                   : corner_length(ag);
    std::memcpy(m.npos, ag.npos, sizeof m.npos);
    std::memcpy(m.pos, corridor.getPos(), sizeof m.pos);
    m.corridor.take(corridor, mesh_serial);
    return m.length;
}

bool NavMeshWorld::line_over(const NavMeshAgent& a, float distance) const {
    NavMeshWorldImpl& w = *m_impl;
    if (!a.m_has_destination || !w.crowd || a.m_crowd_index < 0) {
        return false;
    }
    const dtCrowdAgent* ag = w.crowd->getAgent(a.m_crowd_index);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->corridor.getPathCount() == 0) {
        return false;
    }
    // The measured path runs from the agent to the corridor's target, which lies on the
    // corridor's last polygon, so it is no shorter than the straight line between them (less a
    // rounding margin far wider than the few dozen float sums along it).
    const float line = glm::distance(v3(ag->npos), v3(ag->corridor.getTarget()));
    return line * (1.0f - 1e-4f) - 1e-3f > distance;
}

bool NavMeshWorld::remaining_distance_over(const NavMeshAgent& a, float distance) const {
    return line_over(a, distance) || remaining_distance(a) > distance;
}

Vec3 NavMeshWorld::agent_velocity(const NavMeshAgent& a) const {
    if (!m_impl->crowd || a.m_crowd_index < 0) {
        return Vec3{0.0f};
    }
    return v3(m_impl->crowd->getAgent(a.m_crowd_index)->vel);
}

bool NavMeshWorld::agent_on_mesh(const NavMeshAgent& a) const {
    return m_impl->crowd && a.m_crowd_index >= 0 &&
           m_impl->crowd->getAgent(a.m_crowd_index)->state == DT_CROWDAGENT_STATE_WALKING;
}

void NavMeshWorld::reset_agent(NavMeshAgent& a) {
    a.m_has_destination = false;
    a.m_destination_pending = false;
    a.m_arrived = false;
    if (m_impl->crowd && a.m_crowd_index >= 0) {
        m_impl->crowd->resetMoveTarget(a.m_crowd_index);
    }
}

bool NavMeshWorld::warp_agent(NavMeshAgent& a, const Vec3& position) {
    Transform& t = a.game_object().transform();
    t.set_position(position);
    if (m_impl->crowd && a.m_crowd_index >= 0) {
        m_impl->crowd->removeAgent(a.m_crowd_index);
        a.m_crowd_index = -1;
        a.m_destination_pending = a.m_has_destination;
    }
    return true;
}

namespace {

// Velocity sampling is most of a crowd update, and for an agent whose desired speed is and stays
// zero it can only pick zero, which is what the crowd takes without sampling: a standing agent
// skips it. The desired speed stays zero when the agent has no target (the crowd leaves the speed
// alone then) or when its top speed is zero (the crowd sets the speed to that).
void plan_avoidance(dtCrowdAgent& ag) {
    const bool standing = ag.desiredSpeed == 0.0f &&
                          (ag.targetState == DT_CROWDAGENT_TARGET_NONE || ag.params.maxSpeed == 0.0f);
    if (standing) {
        ag.params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    } else {
        ag.params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    }
}

}  // namespace

void NavMeshWorld::frame_update(float dt) {
    if (!m_stepped_by_game) {
        advance(dt);
    }
}

void NavMeshWorld::step_crowd() {
    m_crowd_clock = 0.0;
    advance(static_cast<float>(k_crowd_step));
}

void NavMeshWorld::advance(float dt) {
    NavMeshWorldImpl& w = *m_impl;
    rebuild_if_needed();
    if (!w.nav) {
        for (NavMeshAgent* a : m_agents) {
            if (a->m_has_destination && !a->m_warned_start) {
                a->m_warned_start = true;
                m_engine->log().warning(describe(*a) + ": there is no navigation mesh to walk on");
            }
        }
        return;
    }
    ensure_crowd();
    if (!w.crowd) {
        return;
    }
    // Join, follow moves made by code, take new settings and destinations.
    for (NavMeshAgent* a : m_agents) {
        Transform& t = a->game_object().transform();
        if (a->m_crowd_index >= 0 && t.position() != a->m_written) {
            // Moved by code: the agent carries on from there.
            w.crowd->removeAgent(a->m_crowd_index);
            a->m_crowd_index = -1;
            a->m_destination_pending = a->m_has_destination;
        }
        if (a->m_crowd_index < 0) {
            if (!w.join(*a, m_engine->log())) {
                continue;
            }
            a->m_written = t.position();
        }
        if (a->m_params_dirty) {
            a->m_params_dirty = false;
            const dtCrowdAgentParams p = agent_params(*a, a->m_stopped || a->m_arrived);
            w.crowd->updateAgentParameters(a->m_crowd_index, &p);
        }
        if (a->m_destination_pending) {
            apply_destination(*a);
        }
    }
    // The crowd moves in steps of a fixed length, however long the frame: its steering and
    // avoidance depend on the step, and a chase must end the same way at any frame rate.
    float stepped = 0.0f;
    if (dt > 0.0f) {
        m_crowd_clock += dt;
        for (int n = 0; m_crowd_clock >= k_crowd_step * (1.0 - 1e-6) && n < k_max_crowd_steps; ++n) {
            for (NavMeshAgent* a : m_agents) {
                if (a->m_crowd_index >= 0) {
                    plan_avoidance(*w.crowd->getEditableAgent(a->m_crowd_index));
                }
            }
            w.crowd->update(static_cast<float>(k_crowd_step), nullptr);
            m_crowd_clock -= k_crowd_step;
            stepped += static_cast<float>(k_crowd_step);
        }
        // A frame longer than the steps allowed drops the rest rather than running behind.
        m_crowd_clock = std::clamp(m_crowd_clock, 0.0, k_crowd_step);
    }
    for (NavMeshAgent* a : m_agents) {
        if (a->m_crowd_index < 0) {
            continue;
        }
        const dtCrowdAgent* ag = w.crowd->getAgent(a->m_crowd_index);
        Transform& t = a->game_object().transform();
        t.set_position(v3(ag->npos));
        a->m_written = t.position();
        const Vec3 vel = v3(ag->vel);
        const float flat = std::sqrt(vel.x * vel.x + vel.z * vel.z);
        if (a->m_update_rotation && flat > 0.05f && stepped > 0.0f) {
            const Quat target = quat_look_rotation(Vec3{vel.x, 0.0f, vel.z});
            const Quat now = t.rotation();
            const float cosine = std::min(1.0f, std::fabs(glm::dot(now, target)));
            const float angle = 2.0f * std::acos(cosine) * 180.0f / 3.14159265f;
            const float step = a->m_angular_speed * stepped;
            t.set_rotation(angle <= step || angle <= 1e-4f ? target : slerp(now, target, step / angle));
        }
        // Arrival is judged once per step of the crowd, not once per frame, for the same reason.
        if (a->m_has_destination && a->m_stopping_distance > 0.0f && stepped > 0.0f) {
            // Far from the end either test has its answer without measuring the path.
            const float resume = a->m_stopping_distance + k_resume_slack;
            if (line_over(*a, std::max(a->m_stopping_distance, resume))) {
                if (a->m_arrived) {
                    a->m_arrived = false;
                    a->m_params_dirty = true;
                }
            } else {
                const float left = remaining_distance(*a);
                if (!a->m_arrived && left <= a->m_stopping_distance) {
                    a->m_arrived = true;
                    a->m_params_dirty = true;
                } else if (a->m_arrived && left > resume) {
                    a->m_arrived = false;
                    a->m_params_dirty = true;
                }
            }
        }
        if (a->m_params_dirty) {
            a->m_params_dirty = false;
            const dtCrowdAgentParams p = agent_params(*a, a->m_stopped || a->m_arrived);
            w.crowd->updateAgentParameters(a->m_crowd_index, &p);
        }
    }
}

}  // namespace pp
