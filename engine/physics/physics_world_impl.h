#pragma once

// The physics world's own side of Bullet: the records kept for bodies and colliders and the
// world that steps them. Only the physics sources include this; each of them holds one seam of
// the work (keeping Bullet in step with the objects, shapes, contacts, sweeps, queries).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/physics/bullet_include.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace pp {

namespace physics_detail {

inline btVector3 to_bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 to_vec(const btVector3& v) {
    return Vec3{v.x(), v.y(), v.z()};
}
inline btQuaternion to_bt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat to_quat(const btQuaternion& q) {
    return Quat{q.w(), q.x(), q.y(), q.z()};
}
inline btTransform to_bt(const Vec3& p, const Quat& q) {
    return btTransform(to_bt(q), to_bt(p));
}

inline bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Code moves are detected bit for bit, so a body that was not touched never jumps.
inline bool same(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool same(const Quat& a, const Quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

inline std::string describe(const Component& c) {
    return c.type_name() + " on \"" + c.name() + "\"";
}

constexpr float k_max_ray = 1.0e5f;
// Long rays lose precision in the hit fraction; hits beyond this are measured again with a short ray.
constexpr float k_refine_ray = 1.0e3f;
// A kinematic body moved further than this in one step jumps there instead of sweeping (and pushing
// everything on the way at a huge speed).
constexpr float k_kinematic_jump = 2.0f;
// Bullet's default sleep thresholds stop a body that glides at under 0.8 m/s; these only put
// bodies to rest that have really come to rest.
constexpr float k_sleep_linear = 0.05f;
constexpr float k_sleep_angular = 0.05f;
// A fast body ends its step this far into the surface its sweep found: near enough for every
// contact detector to report it, well within what the solver pushes out unseen.
constexpr float k_sweep_overlap = 0.01f;

inline Vec3 abs3(const Vec3& v) {
    return Vec3{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
inline float max3(const Vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

inline Vec3 linear_factor(RigidbodyConstraints c) {
    return Vec3{has_flag(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                has_flag(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                has_flag(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
inline Vec3 angular_factor(RigidbodyConstraints c) {
    return Vec3{has_flag(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                has_flag(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                has_flag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

}  // namespace physics_detail

struct BodyRecord;
struct ColliderRecord;

enum class ObjectKind { Body, Static, Trigger };

// The bounds Bullet last worked out for an object that does not sweep them ahead (static,
// trigger or kinematic), with what they were worked out from: while none of it has changed and
// the broadphase still holds them, working them out again gives the same bits.
struct BoundsMemo {
    const btCollisionShape* shape = nullptr;  // none: nothing remembered
    const btBroadphaseProxy* proxy = nullptr;
    btScalar threshold = 0.0f;
    btTransform pose;
    btVector3 lo;
    btVector3 hi;
};

// Hung on every Bullet collision object so callbacks can find our side of it.
struct ObjectInfo {
    ObjectKind kind = ObjectKind::Static;
    int layer = 0;                       // the object's layer, refreshed before every step and query
    BodyRecord* body = nullptr;          // the body, or the body a trigger belongs to
    ColliderRecord* collider = nullptr;  // static and trigger objects
    BoundsMemo bounds;
};

struct ColliderRecord {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;
    bool removed = false;
    bool dirty = true;
    BodyRecord* owner = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    bool is_mesh = false;
    bool shape_is_hull = false;
    float volume = 1.0f;
    Vec3 built_scale{1.0f};
    // Static and trigger colliders are objects of their own; solid colliders of a body are
    // children of the body's compound shape.
    std::unique_ptr<btCollisionObject> object;
    bool in_world = false;
    ObjectInfo info;
    Vec3 placed_pos{0.0f};
    Quat placed_rot{quat_identity};
    std::uint64_t placed_step = 0;  // the first step to see the object where it is
    std::uint64_t placed_seen = 0;  // Transform::edits() when the pose was last compared (0: never)
    Vec3 local_pos{0.0f};           // compound child: pose relative to the body's object
    Quat local_rot{quat_identity};
    bool warned_empty = false;
    bool warned_hull = false;
    // Whether the objects that hear this collider's reports carry anything besides physics
    // components, keyed on their component lists so it is only worked out again when they change.
    bool listens = true;
    std::size_t listen_key_size = 0;
    const void* listen_key_last = nullptr;
    const void* listen_key_body = nullptr;
};

struct BodyRecord {
    Rigidbody* rb = nullptr;
    std::uint64_t serial = 0;
    bool removed = false;
    bool dirty = true;
    // A velocity set while a rebuild is pending (after a switch to dynamic, say) outlives it.
    bool velocity_set_while_dirty = false;
    std::vector<ColliderRecord*> members;   // every collider that belongs to this body
    std::vector<ColliderRecord*> children;  // the solid ones, in compound order
    bool has_mesh_child = false;
    std::unique_ptr<btCompoundShape> compound;
    // A lone collider centred on the body is its shape as it stands; a compound costs every
    // contact test a level more.
    bool direct = false;
    std::unique_ptr<btRigidBody> body;

    const btCollisionShape* child_shape(int i) const {
        return direct ? children.front()->shape.get() : compound->getChildShape(i);
    }
    btTransform child_transform(int i) const {
        return direct ? btTransform::getIdentity() : compound->getChildTransform(i);
    }
    bool in_world = false;
    bool kinematic = false;                 // as built: kinematic, or static through a bad mass
    LayerMask exclude = LayerMask::none();  // refreshed with the layer
    ObjectInfo info;
    Vec3 com{0.0f};  // centre of mass, in the object's axes
    // Moving further than this in one step, the body's shapes are swept (thin geometry).
    float sweep_threshold = 0.0f;
    bool sweepable = false;  // every solid shape is convex
    Vec3 pose_pos{0.0f};
    Quat pose_rot{quat_identity};
    std::uint64_t posed_step = 0;  // the first step to see the body where it is
    std::uint64_t posed_seen = 0;  // Transform::edits() when the pose was last compared (0: never)
    // The last step at which the body was free to move, placed by code or built: a dynamic body
    // frozen on every axis since the step before this one is where its contacts last saw it.
    std::uint64_t free_step = 0;
    bool warned_pose = false;
    // The angular velocity a kinematic body gets from a step that kept this rotation matrix
    // over this time, as Bullet works it out (the matrix times its own inverse is not exactly
    // the identity).
    bool still_known = false;
    btMatrix3x3 still_basis;
    btScalar still_dt = 0.0f;
    btVector3 still_spin;
};

struct PhysicsWorldImpl;

namespace physics_detail {

// Bullet's world with a cheaper start of the step: every awake kinematic body's velocities come
// from its last two poses, and a crowd that walks without turning would otherwise work out the
// same turn (none) from the same rotation matrix for every body on every step. Likewise every
// awake object's bounds are worked out again each step, though a standing crowd, its triggers
// and the shot lying among them have not moved.
class DynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void updateAabbs() override;

  protected:
    void saveKinematicState(btScalar dt) override;
};

inline const ObjectInfo& info_of(const btCollisionObject* o) {
    return *static_cast<const ObjectInfo*>(o->getUserPointer());
}

class Dispatcher : public btCollisionDispatcher {
  public:
    Dispatcher(btCollisionConfiguration* config, PhysicsWorldImpl& impl)
        : btCollisionDispatcher(config), m_impl(impl) {
        setNearCallback(&Dispatcher::near_pair);
    }
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

  private:
    static void near_pair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                          const btDispatcherInfo& info);
    static bool resting_kinematic(const btCollisionObject& o, const ObjectInfo& i);
    PhysicsWorldImpl& m_impl;
};

// Pairs that can never matter are kept out of the pair cache: two pieces of static geometry, two
// triggers, a body with its own trigger, a body without a solid collider, and solid geometry
// where neither side is dynamic (a standing crowd of kinematic bodies would otherwise fill the
// cache with pairs that are thrown away every step). A body changes between kinematic and
// dynamic only by leaving the world and coming back, which finds its pairs afresh.
class BroadphaseFilter : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet's pools hold 4 096 contact manifolds and pair algorithms up front, some 4.5 MB; our scenes
// touch a few hundred pairs at once, and a pool that runs out falls back to the heap.
inline btDefaultCollisionConstructionInfo pool_sizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

}  // namespace physics_detail

struct PhysicsWorldImpl {
    explicit PhysicsWorldImpl(PhysicsWorld& world);
    ~PhysicsWorldImpl();

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    physics_detail::Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics_detail::DynamicsWorld dynamics;
    physics_detail::BroadphaseFilter filter;
    btEmptyShape empty_shape;
    std::vector<std::unique_ptr<btCollisionShape>> old_shapes;
    std::vector<std::unique_ptr<btTriangleMesh>> old_meshes;

    std::vector<std::unique_ptr<BodyRecord>> bodies;         // serial order
    std::vector<std::unique_ptr<ColliderRecord>> colliders;  // serial order
    std::unordered_map<const GameObject*, BodyRecord*> body_by_object;
    std::uint64_t next_serial = 1;
    bool needs_compact = false;
    bool association_dirty = false;
    bool dispatching = false;
    std::array<std::uint32_t, 32> layer_rows{};

    struct ContactKey {
        std::uint64_t lo = 0;
        std::uint64_t hi = 0;
        friend bool operator==(const ContactKey&, const ContactKey&) = default;
        friend bool operator<(const ContactKey& a, const ContactKey& b) {
            return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi;
        }
    };
    // The points of one manifold that belong to one pair of colliders.
    struct PairEntry {
        ContactKey key;
        ColliderRecord* lo = nullptr;
        ColliderRecord* hi = nullptr;
        bool trigger = false;
        std::uint32_t first = 0;  // into `points`; normals point toward `lo`
        std::uint32_t count = 0;
    };
    std::vector<PairEntry> entries;
    std::vector<ContactPoint> points;
    std::vector<ContactKey> previous;  // pairs touching after the last step, sorted
    std::vector<ContactKey> current;
    std::vector<Component*> receivers;
    Collision scratch;

    // Whether prepare() has anything to do: components were added, removed or changed, or a
    // transform or layer changed somewhere since it last ran (or since the last write-back).
    bool world_edited = true;
    std::uint64_t seen_edits = 0;
    bool up_to_date() const { return !world_edited && Transform::edits() == seen_edits; }

    std::uint64_t step = 0;  // counts the steps begun
    bool stepping = false;   // between the start of a step and its contact tests
    // The step whose contact tests are the first to see a change made now.
    std::uint64_t next_tests() const { return stepping ? step : step + 1; }
    // The first step whose contact tests saw the layers, exclusions and collision rules as they
    // are now.
    std::uint64_t rules_step = 0;
    void rules_changed() { rules_step = next_tests(); }

    // A trigger and a kinematic body, neither moved nor reshaped and under the same rules since
    // their last contact test: the test would find what it found then.
    bool settled_trigger_pair(const ObjectInfo& a, const ObjectInfo& b) const {
        const bool ta = a.kind == ObjectKind::Trigger;
        const ObjectInfo& t = ta ? a : b;
        const ObjectInfo& o = ta ? b : a;
        return t.kind == ObjectKind::Trigger && o.kind == ObjectKind::Body && o.body->kinematic &&
               rules_step < step && t.collider->placed_step < step && o.body->posed_step < step;
    }

    // A body held in place on every axis, unmoved since the step before this one.
    bool held(const ObjectInfo& i) const {
        return i.kind == ObjectKind::Body && !i.body->kinematic && i.body->free_step + 1 < step;
    }

    bool warned_ray_zero = false;
    bool warned_ray_nan = false;

    Log& log() { return owner.engine().log(); }

    // --- rules ---------------------------------------------------------------------------------

    static bool dynamic(const ObjectInfo& i) { return i.kind == ObjectKind::Body && !i.body->kinematic; }

    static int layer_of(const ObjectInfo& i) { return i.layer; }

    bool layers_collide(int a, int b) const {
        return (layer_rows[static_cast<std::size_t>(a)] & (1u << static_cast<unsigned>(b))) != 0;
    }

    static bool excludes(const ObjectInfo& a, const ObjectInfo& b) {
        return a.body && a.body->exclude.contains(layer_of(b));
    }

    // A body with its own trigger, or two triggers: never a pair, whatever the layers say.
    static bool never_pair(const ObjectInfo& a, const ObjectInfo& b) {
        return (a.body && a.body == b.body) ||
               (a.kind == ObjectKind::Trigger && b.kind == ObjectKind::Trigger);
    }

    bool pair_allowed(const ObjectInfo& a, const ObjectInfo& b) const {
        if (never_pair(a, b)) {
            return false;
        }
        const bool ta = a.kind == ObjectKind::Trigger;
        const bool tb = b.kind == ObjectKind::Trigger;
        if (!layers_collide(layer_of(a), layer_of(b)) || excludes(a, b) || excludes(b, a)) {
            return false;
        }
        if (ta || tb) {
            return a.body != nullptr || b.body != nullptr;
        }
        return dynamic(a) || dynamic(b);
    }

    // --- registration --------------------------------------------------------------------------

    void add_body(Rigidbody& rb);
    void remove_body(Rigidbody& rb);
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void detach_from_owner(ColliderRecord& rec);
    BodyRecord* find_owner(const GameObject& object) const;
    void compact();

    // --- shapes --------------------------------------------------------------------------------

    void build_shape(ColliderRecord& rec);
    void build_mesh_shape(ColliderRecord& rec, const MeshCollider& mesh, const Vec3& scale);

    // --- placement -----------------------------------------------------------------------------

    // The collider's centre and rotation in world space.
    static void collider_pose(const Collider& c, Vec3& pos, Quat& rot);
    void place_object(ColliderRecord& rec);
    void unplace_object(ColliderRecord& rec);
    void rebuild_collider(ColliderRecord& rec);
    void rebuild_body(BodyRecord& b);
    void apply_gravity_flag(BodyRecord& b);
    void wake_around(const btCollisionObject& o);

    // --- the step ------------------------------------------------------------------------------

    // Brings the Bullet world up to date with the components and the transforms.
    void prepare();
    void reassociate(ColliderRecord& rec);
    void sync_from_transforms();

    // Bodies moved by code whose broadphase bounds still show the old pose.
    std::vector<btCollisionObject*> stale_bounds;

    void refresh_bounds();
    void apply_forces(float dt);

    struct Advanced {
        BodyRecord* body;
        btVector3 velocity;  // what it would have had
    };
    std::vector<Advanced> advanced;

    // Conservative advancement: a body about to move further in one step than its thinnest part
    // sweeps its shapes along the move against static and kinematic geometry and, if they hit,
    // moves only onto the surface in this step. The next step meets the surface at full speed.
    void advance_fast_bodies(float dt);
    void restore_advanced();
    void write_back();

    // --- contacts ------------------------------------------------------------------------------

    ColliderRecord* child_at(const BodyRecord& b, int index, const btVector3& point) const;
    ColliderRecord* collider_at(const ObjectInfo& i, int index, const btVector3& point) const;
    void gather_contacts();
    Vec3 velocity_of(const ColliderRecord& c) const;
    static bool physics_only(const GameObject& g);
    bool listens(ColliderRecord& self);
    void collect_receivers(const ColliderRecord& self);
    void deliver(ColliderRecord& self, ColliderRecord& other, bool trigger, bool enter, std::size_t first,
                 std::size_t last, bool self_is_lo);
    void report_contacts();
};

}  // namespace pp
