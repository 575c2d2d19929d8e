#include "engine/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/physics/bullet_include.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace pp {

namespace {

btVector3 to_bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 to_vec(const btVector3& v) {
    return Vec3{v.x(), v.y(), v.z()};
}
btQuaternion to_bt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Quat to_quat(const btQuaternion& q) {
    return Quat{q.w(), q.x(), q.y(), q.z()};
}
btTransform to_bt(const Vec3& p, const Quat& q) {
    return btTransform(to_bt(q), to_bt(p));
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Code moves are detected bit for bit, so a body that was not touched never jumps.
bool same(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool same(const Quat& a, const Quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

std::string describe(const Component& c) {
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

Vec3 abs3(const Vec3& v) {
    return Vec3{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float max3(const Vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

Vec3 linear_factor(RigidbodyConstraints c) {
    return Vec3{has_flag(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                has_flag(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                has_flag(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
Vec3 angular_factor(RigidbodyConstraints c) {
    return Vec3{has_flag(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                has_flag(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                has_flag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

}  // namespace

struct BodyRecord;
struct ColliderRecord;

enum class ObjectKind { Body, Static, Trigger };

// Hung on every Bullet collision object so callbacks can find our side of it.
struct ObjectInfo {
    ObjectKind kind = ObjectKind::Static;
    int layer = 0;                       // the object's layer, refreshed before every step and query
    BodyRecord* body = nullptr;          // the body, or the body a trigger belongs to
    ColliderRecord* collider = nullptr;  // static and trigger objects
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
    Vec3 local_pos{0.0f};  // compound child: pose relative to the body's object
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
    bool warned_pose = false;
};

struct PhysicsWorldImpl;

namespace {

const ObjectInfo& info_of(const btCollisionObject* o) {
    return *static_cast<const ObjectInfo*>(o->getUserPointer());
}

class Dispatcher : public btCollisionDispatcher {
  public:
    Dispatcher(btCollisionConfiguration* config, PhysicsWorldImpl& impl)
        : btCollisionDispatcher(config), m_impl(impl) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

  private:
    PhysicsWorldImpl& m_impl;
};

// Pairs that can never matter are kept out of the pair cache: two pieces of static geometry, two
// triggers, a body with its own trigger, a body without a solid collider, and solid geometry
// where neither side is dynamic (a standing crowd of kinematic bodies would otherwise fill the
// cache with pairs that are thrown away every step). A body changes between kinematic and
// dynamic only by leaving the world and coming back, which finds its pairs afresh.
class BroadphaseFilter : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectInfo& a = info_of(static_cast<btCollisionObject*>(p0->m_clientObject));
        const ObjectInfo& b = info_of(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a.body && !b.body) {
            return false;
        }
        if (a.body && a.body == b.body) {
            return false;
        }
        const bool ta = a.kind == ObjectKind::Trigger;
        const bool tb = b.kind == ObjectKind::Trigger;
        if (ta && tb) {
            return false;
        }
        if (!ta && !tb && !moves_freely(a) && !moves_freely(b)) {
            return false;
        }
        return !empty_body(a) && !empty_body(b);
    }

  private:
    static bool empty_body(const ObjectInfo& i);
    static bool moves_freely(const ObjectInfo& i);
};

// Bullet's pools hold 4 096 contact manifolds and pair algorithms up front, some 4.5 MB; our scenes
// touch a few hundred pairs at once, and a pool that runs out falls back to the heap.
btDefaultCollisionConstructionInfo pool_sizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

}  // namespace

struct PhysicsWorldImpl {
    explicit PhysicsWorldImpl(PhysicsWorld& world)
        : owner(world),
          config(pool_sizes()),
          dispatcher(&config, *this),
          dynamics(&dispatcher, &broadphase, &solver, &config) {
        dynamics.getPairCache()->setOverlapFilterCallback(&filter);
        // New overlaps are looked for once per step, tree against tree, rather than once for every
        // body that moves: a running crowd moves hundreds of bodies a step.
        broadphase.m_deferedcollide = true;
        // Static geometry's bounds are refreshed when it moves, not every step.
        dynamics.setForceUpdateAllAabbs(false);
        dynamics.setGravity(to_bt(owner.gravity()));
        layer_rows.fill(0xFFFFFFFFu);
    }
    ~PhysicsWorldImpl() {
        for (auto& c : colliders) {
            if (c->in_world) {
                dynamics.removeCollisionObject(c->object.get());
            }
            if (c->collider) {
                c->collider->m_record = nullptr;
            }
        }
        for (auto& b : bodies) {
            if (b->in_world) {
                dynamics.removeRigidBody(b->body.get());
            }
            if (b->rb) {
                b->rb->m_record = nullptr;
            }
        }
    }

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics;
    BroadphaseFilter filter;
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

    bool pair_allowed(const ObjectInfo& a, const ObjectInfo& b) const {
        if (a.body && a.body == b.body) {
            return false;
        }
        const bool ta = a.kind == ObjectKind::Trigger;
        const bool tb = b.kind == ObjectKind::Trigger;
        if (ta && tb) {
            return false;
        }
        if (!layers_collide(layer_of(a), layer_of(b)) || excludes(a, b) || excludes(b, a)) {
            return false;
        }
        if (ta || tb) {
            return a.body != nullptr || b.body != nullptr;
        }
        return dynamic(a) || dynamic(b);
    }

    // --- registration --------------------------------------------------------------------------

    void add_body(Rigidbody& rb) {
        auto rec = std::make_unique<BodyRecord>();
        rec->rb = &rb;
        rec->serial = next_serial++;
        rec->info.kind = ObjectKind::Body;
        rec->info.body = rec.get();
        rb.m_record = rec.get();
        const auto [it, inserted] = body_by_object.emplace(&rb.game_object(), rec.get());
        if (!inserted) {
            log().warning(describe(rb) + ": the object already has a rigid body; this one is ignored");
            rec->removed = true;
            rec->rb = nullptr;
            rb.m_record = nullptr;
            return;
        }
        bodies.push_back(std::move(rec));
        association_dirty = true;
    }

    void remove_body(Rigidbody& rb) {
        BodyRecord* rec = rb.m_record;
        if (!rec) {
            return;
        }
        if (rec->in_world) {
            // Keep the motion, so the body carries on where it was if it comes back.
            rb.m_velocity = to_vec(rec->body->getLinearVelocity());
            rb.m_angular_velocity = to_vec(rec->body->getAngularVelocity());
            dynamics.removeRigidBody(rec->body.get());
            rec->in_world = false;
        }
        for (ColliderRecord* m : rec->members) {
            m->owner = nullptr;
            m->dirty = true;
        }
        rec->members.clear();
        rec->children.clear();
        auto it = body_by_object.find(&rb.game_object());
        if (it != body_by_object.end() && it->second == rec) {
            body_by_object.erase(it);
        }
        rec->removed = true;
        rec->rb = nullptr;
        rb.m_record = nullptr;
        needs_compact = true;
        association_dirty = true;
    }

    void add_collider(Collider& c) {
        auto rec = std::make_unique<ColliderRecord>();
        rec->collider = &c;
        rec->serial = next_serial++;
        rec->info.collider = rec.get();
        c.m_record = rec.get();
        rec->owner = find_owner(c.game_object());
        if (rec->owner) {
            rec->owner->members.push_back(rec.get());
            rec->owner->dirty = true;
        }
        colliders.push_back(std::move(rec));
    }

    void remove_collider(Collider& c) {
        ColliderRecord* rec = c.m_record;
        if (!rec) {
            return;
        }
        if (rec->in_world) {
            wake_around(*rec->object);
            dynamics.removeCollisionObject(rec->object.get());
            rec->in_world = false;
        }
        detach_from_owner(*rec);
        rec->removed = true;
        rec->collider = nullptr;
        c.m_record = nullptr;
        needs_compact = true;
    }

    void detach_from_owner(ColliderRecord& rec) {
        if (!rec.owner) {
            return;
        }
        auto& m = rec.owner->members;
        m.erase(std::remove(m.begin(), m.end(), &rec), m.end());
        rec.owner->dirty = true;
        rec.owner = nullptr;
    }

    BodyRecord* find_owner(const GameObject& object) const {
        for (const GameObject* g = &object; g; g = g->transform().parent()) {
            const auto it = body_by_object.find(g);
            if (it != body_by_object.end()) {
                return it->second;
            }
        }
        return nullptr;
    }

    void compact() {
        if (!needs_compact || dispatching) {
            return;
        }
        needs_compact = false;
        std::erase_if(colliders, [](const std::unique_ptr<ColliderRecord>& c) { return c->removed; });
        std::erase_if(bodies, [](const std::unique_ptr<BodyRecord>& b) { return b->removed; });
    }

    // --- shapes --------------------------------------------------------------------------------

    void build_shape(ColliderRecord& rec) {
        Collider& c = *rec.collider;
        const Vec3 scale = abs3(c.game_object().transform().lossy_scale());
        rec.built_scale = c.game_object().transform().lossy_scale();
        // Bullet may still point at the old shape (a compound, an object in the world) until the
        // rebuild is done.
        if (rec.shape) {
            old_shapes.push_back(std::move(rec.shape));
        }
        if (rec.mesh) {
            old_meshes.push_back(std::move(rec.mesh));
        }
        rec.is_mesh = false;
        rec.shape_is_hull = false;
        if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
            const Vec3 half = box->size() * scale * 0.5f;
            auto shape = std::make_unique<btBoxShape>(to_bt(half));
            // Thin boxes (glass panels) need a margin below their half thickness.
            const float smallest = std::min(half.x, std::min(half.y, half.z));
            shape->setMargin(std::min(0.04f, smallest * 0.5f));
            rec.volume = 8.0f * half.x * half.y * half.z;
            rec.shape = std::move(shape);
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
            const float r = sphere->radius() * max3(scale);
            rec.shape = std::make_unique<btSphereShape>(r);
            rec.volume = 4.18879f * r * r * r;
        } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
            const int axis = capsule->direction();
            const float along = scale[axis];
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float r = capsule->radius() * across;
            const float cylinder = std::max(0.0f, capsule->height() * along - 2.0f * r);
            if (axis == 0) {
                rec.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            } else if (axis == 2) {
                rec.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            } else {
                rec.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            }
            rec.volume = 3.14159265f * r * r * cylinder + 4.18879f * r * r * r;
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
            build_mesh_shape(rec, *mesh, c.game_object().transform().lossy_scale());
        }
        rec.volume = std::max(rec.volume, 1e-9f);
    }

    void build_mesh_shape(ColliderRecord& rec, const MeshCollider& mesh, const Vec3& scale) {
        const auto& v = mesh.vertices();
        const auto& idx = mesh.indices();
        const std::size_t triangles = idx.size() / 3;
        if (triangles == 0 || v.empty()) {
            if (!rec.warned_empty) {
                rec.warned_empty = true;
                log().warning(describe(mesh) + " has no triangles; it collides with nothing");
            }
            return;
        }
        const bool hull = rec.owner && !rec.owner->rb->is_kinematic() && !rec.owner->rb->m_static_mass;
        Vec3 lo{1e30f};
        Vec3 hi{-1e30f};
        if (hull) {
            if (!rec.warned_hull) {
                rec.warned_hull = true;
                log().warning(
                    describe(mesh) +
                    " is on a dynamic body; its convex hull is used (make the body kinematic to keep the "
                    "exact mesh)");
            }
            auto shape = std::make_unique<btConvexHullShape>();
            for (const Vec3& p : v) {
                const Vec3 s = p * scale;
                shape->addPoint(to_bt(s), false);
                lo = glm::min(lo, s);
                hi = glm::max(hi, s);
            }
            shape->recalcLocalAabb();
            rec.shape = std::move(shape);
            rec.shape_is_hull = true;
        } else {
            auto tri = std::make_unique<btTriangleMesh>();
            for (std::size_t t = 0; t < triangles; ++t) {
                const Vec3 a = v[idx[3 * t]] * scale;
                const Vec3 b = v[idx[3 * t + 1]] * scale;
                const Vec3 c = v[idx[3 * t + 2]] * scale;
                tri->addTriangle(to_bt(a), to_bt(b), to_bt(c), false);
                lo = glm::min(lo, glm::min(a, glm::min(b, c)));
                hi = glm::max(hi, glm::max(a, glm::max(b, c)));
            }
            rec.shape = std::make_unique<btBvhTriangleMeshShape>(tri.get(), true);
            rec.mesh = std::move(tri);
            rec.is_mesh = true;
        }
        const Vec3 ext = glm::max(hi - lo, Vec3{0.0f});
        rec.volume = ext.x * ext.y * ext.z;
    }

    // --- placement -----------------------------------------------------------------------------

    // The collider's centre and rotation in world space.
    static void collider_pose(const Collider& c, Vec3& pos, Quat& rot) {
        const Transform& t = c.game_object().transform();
        pos = t.transform_point(c.center());
        rot = t.rotation();
    }

    void place_object(ColliderRecord& rec) {
        Collider& c = *rec.collider;
        const bool trigger = c.is_trigger();
        if (!rec.object) {
            rec.object = std::make_unique<btCollisionObject>();
        }
        btCollisionObject& o = *rec.object;
        if (rec.in_world) {
            wake_around(o);
            dynamics.removeCollisionObject(&o);
            rec.in_world = false;
        }
        rec.info.kind = trigger ? ObjectKind::Trigger : ObjectKind::Static;
        rec.info.body = rec.owner;
        rec.info.collider = &rec;
        o.setUserPointer(&rec.info);
        o.setCollisionShape(rec.shape.get());
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (trigger) {
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        }
        o.setCollisionFlags(flags);
        o.setFriction(c.friction());
        o.setRestitution(c.bounciness());
        collider_pose(c, rec.placed_pos, rec.placed_rot);
        o.setWorldTransform(to_bt(rec.placed_pos, rec.placed_rot));
        // Triggers stay awake to see bodies come in; static geometry sleeps like Bullet's own.
        o.forceActivationState(trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        dynamics.addCollisionObject(&o, 1, -1);
        rec.in_world = true;
        wake_around(o);
    }

    void unplace_object(ColliderRecord& rec) {
        if (rec.in_world) {
            wake_around(*rec.object);
            dynamics.removeCollisionObject(rec.object.get());
            rec.in_world = false;
        }
        rec.object.reset();
    }

    void rebuild_collider(ColliderRecord& rec) {
        rec.dirty = false;
        if (rec.in_world) {
            wake_around(*rec.object);
            dynamics.removeCollisionObject(rec.object.get());
            rec.in_world = false;
        }
        build_shape(rec);
        const bool child = rec.owner && !rec.collider->is_trigger();
        if (child || !rec.shape) {
            unplace_object(rec);
            if (rec.owner) {
                rec.owner->dirty = true;
            }
            return;
        }
        place_object(rec);
    }

    void rebuild_body(BodyRecord& b) {
        b.dirty = false;
        Rigidbody& rb = *b.rb;
        btRigidBody* existing = b.body.get();
        const bool was_kinematic = b.kinematic;
        if (b.in_world) {
            dynamics.removeRigidBody(existing);
            b.in_world = false;
        }
        const bool kinematic = rb.m_kinematic || rb.m_static_mass;
        b.kinematic = kinematic;

        // A mesh child's shape depends on whether the body is dynamic.
        std::sort(b.members.begin(), b.members.end(),
                  [](const ColliderRecord* x, const ColliderRecord* y) { return x->serial < y->serial; });
        b.children.clear();
        b.has_mesh_child = false;
        for (ColliderRecord* m : b.members) {
            if (m->collider->is_trigger()) {
                continue;
            }
            if (dynamic_cast<MeshCollider*>(m->collider) && m->shape && m->shape_is_hull == kinematic) {
                build_shape(*m);
            }
            if (m->shape) {
                b.children.push_back(m);
                b.has_mesh_child = b.has_mesh_child || m->is_mesh;
            }
        }

        const Transform& t = rb.game_object().transform();
        const Vec3 p = t.position();
        const Quat r = t.rotation();
        const Quat inv = glm::inverse(r);
        Vec3 weighted{0.0f};
        float total = 0.0f;
        for (ColliderRecord* m : b.children) {
            Vec3 cp;
            Quat cr;
            collider_pose(*m->collider, cp, cr);
            m->local_pos = inv * (cp - p);
            m->local_rot = glm::normalize(inv * cr);
            weighted += m->local_pos * m->volume;
            total += m->volume;
        }
        b.com = total > 0.0f ? weighted / total : Vec3{0.0f};

        auto compound = std::make_unique<btCompoundShape>(b.children.size() > 8);
        for (std::size_t i = 0; i < b.children.size(); ++i) {
            ColliderRecord* m = b.children[i];
            compound->addChildShape(to_bt(m->local_pos - b.com, m->local_rot), m->shape.get());
        }
        b.direct = b.children.size() == 1 &&
                   std::fabs(glm::dot(b.children.front()->local_rot, quat_identity)) == 1.0f;
        btCollisionShape* shape = &empty_shape;
        if (b.direct) {
            shape = b.children.front()->shape.get();
        } else if (!b.children.empty()) {
            shape = compound.get();
        }
        const float mass = kinematic ? 0.0f : rb.m_mass;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (!kinematic) {
            if (b.children.empty()) {
                inertia = btVector3(1.0f, 1.0f, 1.0f) * (0.1f * mass);
            } else {
                shape->calculateLocalInertia(mass, inertia);
            }
        }
        if (!existing) {
            btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
            b.body = std::make_unique<btRigidBody>(ci);
            b.body->setUserPointer(&b.info);
            b.body->setLinearVelocity(to_bt(rb.m_velocity));
            b.body->setAngularVelocity(to_bt(rb.m_angular_velocity));
        } else {
            b.body->setCollisionShape(shape);
            b.body->setMassProps(mass, inertia);
            b.body->updateInertiaTensor();
        }
        b.compound = std::move(compound);
        btRigidBody& body = *b.body;

        int flags = body.getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (kinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        }
        body.setCollisionFlags(flags);
        if (kinematic != was_kinematic && existing) {
            // A body switched either way starts from rest; impulses given right after the switch
            // then act exactly as given.
            body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
            body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        }
        // Kinematic bodies sleep too once they have stood still for a while: a standing crowd
        // then costs no bounds updates and no contact tests. Moving one wakes it.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.0f);
        body.setSleepingThresholds(k_sleep_linear, k_sleep_angular);
        body.setDamping(0.0f, 0.0f);
        apply_gravity_flag(b);
        body.setLinearFactor(to_bt(linear_factor(rb.m_constraints)));
        body.setAngularFactor(to_bt(angular_factor(rb.m_constraints)));
        if (!b.children.empty()) {
            const Collider& first = *b.children.front()->collider;
            body.setFriction(first.friction());
            body.setRestitution(first.bounciness());
            // Bullet's own continuous collision sweeps a sphere at the centre of mass, which
            // lets the feet of a tall body sink deep into a thin panel; we sweep the real shapes.
            btVector3 lo;
            btVector3 hi;
            body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 ext = (hi - lo) * 0.5f;
            b.sweep_threshold = std::min(ext.x(), std::min(ext.y(), ext.z())) * 0.5f;
            b.sweepable = !b.has_mesh_child;
            body.setCcdMotionThreshold(0.0f);
        }
        const btTransform pose = to_bt(p + r * b.com, r);
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.setInterpolationLinearVelocity(body.getLinearVelocity());
        body.setInterpolationAngularVelocity(body.getAngularVelocity());
        b.pose_pos = p;
        b.pose_rot = r;
        dynamics.addRigidBody(&body, 1, -1);
        if (kinematic && !existing) {
            body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        }
        b.in_world = true;
        b.warned_pose = false;
    }

    void apply_gravity_flag(BodyRecord& b) {
        btRigidBody& body = *b.body;
        if (b.rb->m_use_gravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(dynamics.getGravity());
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
    }

    void wake_around(const btCollisionObject& o) {
        if (!o.getBroadphaseHandle()) {
            return;
        }
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (btRigidBody* body = btRigidBody::upcast(obj);
                    body && !body->isStaticOrKinematicObject()) {
                    body->activate(true);
                }
                return true;
            }
        } waker;
        btVector3 lo;
        btVector3 hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        const btVector3 slack(0.1f, 0.1f, 0.1f);
        broadphase.aabbTest(lo - slack, hi + slack, waker);
    }

    // --- the step ------------------------------------------------------------------------------

    // Brings the Bullet world up to date with the components and the transforms.
    void prepare() {
        compact();
        if (association_dirty) {
            association_dirty = false;
            for (auto& c : colliders) {
                if (!c->removed) {
                    reassociate(*c);
                }
            }
        }
        for (auto& c : colliders) {
            if (c->removed) {
                continue;
            }
            ColliderRecord& rec = *c;
            const GameObject& g = rec.collider->game_object();
            rec.info.layer = g.layer();
            // A collider under a body may have been re-parented away from it, or under another one.
            if (!rec.owner || &rec.owner->rb->game_object() != &g) {
                reassociate(rec);
            }
            if (!same(g.transform().lossy_scale(), rec.built_scale)) {
                rec.dirty = true;
            }
            if (rec.dirty) {
                if (rec.owner) {
                    rec.owner->dirty = true;
                }
                continue;
            }
            if (rec.owner && !rec.collider->is_trigger() && &rec.owner->rb->game_object() != &g &&
                rec.shape) {
                // A child collider moved relative to its body: the compound changes.
                Vec3 cp;
                Quat cr;
                collider_pose(*rec.collider, cp, cr);
                const Transform& bt = rec.owner->rb->game_object().transform();
                const Quat inv = glm::inverse(bt.rotation());
                const Vec3 lp = inv * (cp - bt.position());
                const Quat lr = glm::normalize(inv * cr);
                if (glm::length(lp - rec.local_pos) > 1e-5f ||
                    std::fabs(glm::dot(lr, rec.local_rot)) < 1.0f - 1e-6f) {
                    rec.owner->dirty = true;
                }
            }
        }
        for (auto& c : colliders) {
            if (!c->removed && c->dirty) {
                rebuild_collider(*c);
            }
        }
        for (auto& b : bodies) {
            if (!b->removed && b->dirty) {
                rebuild_body(*b);
            }
        }
        old_shapes.clear();
        old_meshes.clear();
        sync_from_transforms();
    }

    void reassociate(ColliderRecord& rec) {
        BodyRecord* now = find_owner(rec.collider->game_object());
        if (now == rec.owner) {
            return;
        }
        detach_from_owner(rec);
        rec.owner = now;
        if (now) {
            now->members.push_back(&rec);
            now->dirty = true;
        }
        rec.dirty = true;
    }

    void sync_from_transforms() {
        for (auto& bp : bodies) {
            BodyRecord& b = *bp;
            if (b.removed || !b.in_world) {
                continue;
            }
            b.info.layer = b.rb->game_object().layer();
            b.exclude = b.rb->exclude_layers();
            Transform& t = b.rb->game_object().transform();
            const Vec3 p = t.position();
            const Quat r = t.rotation();
            if (same(p, b.pose_pos) && same(r, b.pose_rot)) {
                continue;
            }
            if (!finite(p) || !finite(r)) {
                if (!b.warned_pose) {
                    b.warned_pose = true;
                    log().warning(
                        describe(*b.rb) +
                        ": its object was moved to a position or rotation that is not a number; the body "
                        "stays where it was");
                }
                t.set_position(b.pose_pos);
                t.set_rotation(b.pose_rot);
                b.pose_pos = t.position();
                b.pose_rot = t.rotation();
                continue;
            }
            btRigidBody& body = *b.body;
            const btTransform pose = to_bt(p + r * b.com, r);
            body.setWorldTransform(pose);
            if (b.kinematic) {
                // The step derives the kinematic velocity from the old pose to this one, which is
                // what lets it push dynamic bodies.
                if (glm::length(p - b.pose_pos) > k_kinematic_jump) {
                    body.setInterpolationWorldTransform(pose);
                }
            } else {
                body.setInterpolationWorldTransform(pose);
            }
            body.activate(true);
            // An awake body's bounds are refreshed by the step itself; only a sweep or a ray
            // before it needs them sooner.
            stale_bounds.push_back(&body);
            b.pose_pos = p;
            b.pose_rot = r;
        }
        for (auto& cp : colliders) {
            ColliderRecord& rec = *cp;
            if (rec.removed || !rec.in_world) {
                continue;
            }
            Vec3 p;
            Quat r;
            collider_pose(*rec.collider, p, r);
            if (same(p, rec.placed_pos) && same(r, rec.placed_rot)) {
                continue;
            }
            if (!finite(p) || !finite(r)) {
                continue;  // the static geometry stays put until its object is placed sensibly
            }
            wake_around(*rec.object);
            rec.object->setWorldTransform(to_bt(p, r));
            dynamics.updateSingleAabb(rec.object.get());
            wake_around(*rec.object);
            rec.placed_pos = p;
            rec.placed_rot = r;
        }
    }

    // Bodies moved by code whose broadphase bounds still show the old pose.
    std::vector<btCollisionObject*> stale_bounds;

    void refresh_bounds() {
        for (btCollisionObject* o : stale_bounds) {
            dynamics.updateSingleAabb(o);
        }
        stale_bounds.clear();
    }

    void apply_forces(float dt) {
        for (auto& bp : bodies) {
            BodyRecord& b = *bp;
            if (b.removed || !b.in_world) {
                continue;
            }
            Rigidbody& rb = *b.rb;
            if (b.kinematic) {
                rb.m_pending_impulse = rb.m_pending_velocity_change = Vec3{0.0f};
                rb.m_pending_torque_impulse = rb.m_pending_angular_change = Vec3{0.0f};
                continue;
            }
            btRigidBody& body = *b.body;
            const Vec3 zero{0.0f};
            const Vec3 lf = linear_factor(rb.m_constraints);
            const Vec3 af = angular_factor(rb.m_constraints);
            if (!same(rb.m_pending_impulse, zero) || !same(rb.m_pending_velocity_change, zero)) {
                const Vec3 dv = rb.m_pending_impulse / rb.m_mass + rb.m_pending_velocity_change;
                body.setLinearVelocity(body.getLinearVelocity() + to_bt(dv * lf));
                body.activate(true);
            }
            if (!same(rb.m_pending_torque_impulse, zero) || !same(rb.m_pending_angular_change, zero)) {
                const btVector3 dw = body.getInvInertiaTensorWorld() * to_bt(rb.m_pending_torque_impulse) +
                                     to_bt(rb.m_pending_angular_change);
                body.setAngularVelocity(body.getAngularVelocity() + dw * to_bt(af));
                body.activate(true);
            }
            rb.m_pending_impulse = rb.m_pending_velocity_change = zero;
            rb.m_pending_torque_impulse = rb.m_pending_angular_change = zero;
            if (rb.m_drag > 0.0f) {
                body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + rb.m_drag * dt)));
            }
            if (rb.m_angular_drag > 0.0f) {
                body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + rb.m_angular_drag * dt)));
            }
        }
    }

    struct Advanced {
        BodyRecord* body;
        btVector3 velocity;  // what it would have had
    };
    std::vector<Advanced> advanced;

    // Conservative advancement: a body about to move further in one step than its thinnest part
    // sweeps its shapes along the move against static and kinematic geometry and, if they hit,
    // moves only onto the surface in this step. The next step meets the surface at full speed.
    void advance_fast_bodies(float dt);

    void restore_advanced() {
        for (const Advanced& a : advanced) {
            if (!a.body->removed && a.body->in_world && !a.body->kinematic) {
                a.body->body->setLinearVelocity(a.velocity);
            }
        }
        advanced.clear();
    }

    void write_back() {
        for (auto& bp : bodies) {
            BodyRecord& b = *bp;
            if (b.removed || !b.in_world || b.kinematic || !b.body->isActive()) {
                continue;
            }
            const btTransform& pose = b.body->getWorldTransform();
            const Quat r = glm::normalize(to_quat(pose.getRotation()));
            const Vec3 p = to_vec(pose.getOrigin()) - r * b.com;
            Transform& t = b.rb->game_object().transform();
            t.set_position(p);
            t.set_rotation(r);
            // What the transform reads back is what the next step compares against.
            b.pose_pos = t.position();
            b.pose_rot = t.rotation();
        }
    }

    // --- contacts ------------------------------------------------------------------------------

    ColliderRecord* child_at(const BodyRecord& b, int index, const btVector3& point) const {
        if (b.children.empty()) {
            return nullptr;
        }
        if (b.children.size() == 1) {
            return b.children.front();
        }
        if (!b.has_mesh_child && index >= 0 && static_cast<std::size_t>(index) < b.children.size()) {
            return b.children[static_cast<std::size_t>(index)];
        }
        // A mesh child reports triangle numbers instead of its child number: find it by place.
        const btTransform& pose = b.body->getWorldTransform();
        for (std::size_t i = 0; i < b.children.size(); ++i) {
            btVector3 lo;
            btVector3 hi;
            b.children[i]->shape->getAabb(pose * b.child_transform(static_cast<int>(i)), lo, hi);
            const btVector3 slack(0.05f, 0.05f, 0.05f);
            lo -= slack;
            hi += slack;
            if (point.x() >= lo.x() && point.y() >= lo.y() && point.z() >= lo.z() && point.x() <= hi.x() &&
                point.y() <= hi.y() && point.z() <= hi.z()) {
                return b.children[i];
            }
        }
        return b.children.front();
    }

    ColliderRecord* collider_at(const ObjectInfo& i, int index, const btVector3& point) const {
        if (i.kind == ObjectKind::Body) {
            return child_at(*i.body, index, point);
        }
        return i.collider;
    }

    void gather_contacts() {
        entries.clear();
        points.clear();
        const int n = dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
            const int count = man->getNumContacts();
            if (count == 0) {
                continue;
            }
            const ObjectInfo& a = info_of(man->getBody0());
            const ObjectInfo& b = info_of(man->getBody1());
            // A manifold outlives a pair that no longer collides (a body made kinematic).
            if (!pair_allowed(a, b)) {
                continue;
            }
            const bool trigger = a.kind == ObjectKind::Trigger || b.kind == ObjectKind::Trigger;
            PairEntry* entry = nullptr;
            for (int k = 0; k < count; ++k) {
                const btManifoldPoint& pt = man->getContactPoint(k);
                if (trigger && pt.getDistance() > 0.0f) {
                    continue;  // near, not inside
                }
                ColliderRecord* ca = collider_at(a, pt.m_index0, pt.getPositionWorldOnA());
                ColliderRecord* cb = collider_at(b, pt.m_index1, pt.getPositionWorldOnB());
                if (!ca || !cb || ca == cb) {
                    continue;
                }
                const bool a_low = ca->serial < cb->serial;
                ColliderRecord* lo = a_low ? ca : cb;
                ColliderRecord* hi = a_low ? cb : ca;
                if (!entry || entry->lo != lo || entry->hi != hi) {
                    PairEntry e;
                    e.key = ContactKey{lo->serial, hi->serial};
                    e.lo = lo;
                    e.hi = hi;
                    e.trigger = trigger;
                    e.first = static_cast<std::uint32_t>(points.size());
                    entries.push_back(e);
                    entry = &entries.back();
                }
                ContactPoint p;
                p.point = to_vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                // Bullet's normal points from B toward A.
                const Vec3 toward_a = to_vec(pt.m_normalWorldOnB);
                p.normal = a_low ? toward_a : -toward_a;
                p.separation = pt.getDistance();
                points.push_back(p);
                ++entry->count;
            }
        }
        std::sort(entries.begin(), entries.end(), [](const PairEntry& x, const PairEntry& y) {
            return x.key == y.key ? x.first < y.first : x.key < y.key;
        });
    }

    Vec3 velocity_of(const ColliderRecord& c) const {
        if (!c.owner || !c.owner->in_world) {
            return Vec3{0.0f};
        }
        return to_vec(c.owner->body->getLinearVelocity());
    }

    static bool physics_only(const GameObject& g) {
        for (const auto& comp : g.components()) {
            if (!dynamic_cast<const Collider*>(comp.get()) && !dynamic_cast<const Rigidbody*>(comp.get())) {
                return false;
            }
        }
        return true;
    }

    bool listens(ColliderRecord& self) {
        const GameObject& g = self.collider->game_object();
        const GameObject* body =
            self.owner && !self.owner->removed ? &self.owner->rb->game_object() : nullptr;
        if (body == &g) {
            body = nullptr;
        }
        const auto& comps = g.components();
        const std::size_t size = comps.size() + (body ? body->components().size() << 16 : 0);
        const void* last = comps.empty() ? nullptr : comps.back().get();
        const void* body_last =
            body && !body->components().empty() ? body->components().back().get() : nullptr;
        if (size != self.listen_key_size || last != self.listen_key_last ||
            body_last != self.listen_key_body) {
            self.listen_key_size = size;
            self.listen_key_last = last;
            self.listen_key_body = body_last;
            self.listens = !physics_only(g) || (body && !physics_only(*body));
        }
        return self.listens;
    }

    void collect_receivers(const ColliderRecord& self) {
        receivers.clear();
        const GameObject& g = self.collider->game_object();
        for (const auto& comp : g.components()) {
            receivers.push_back(comp.get());
        }
        if (self.owner && !self.owner->removed && &self.owner->rb->game_object() != &g) {
            for (const auto& comp : self.owner->rb->game_object().components()) {
                receivers.push_back(comp.get());
            }
        }
    }

    void deliver(ColliderRecord& self, ColliderRecord& other, bool trigger, bool enter, std::size_t first,
                 std::size_t last, bool self_is_lo) {
        if (self.removed || other.removed) {
            return;  // an earlier report switched one of them off
        }
        if (!listens(self)) {
            return;
        }
        collect_receivers(self);
        if (trigger) {
            Collider& o = *other.collider;
            for (Component* c : receivers) {
                ContactDispatch::trigger_enter(*c, o);
            }
            return;
        }
        if (!enter && std::none_of(receivers.begin(), receivers.end(),
                                   [](const Component* c) { return ContactDispatch::hears_stay(*c); })) {
            return;
        }
        Collision& col = scratch;
        col.collider = other.collider;
        col.rigidbody = other.owner ? other.owner->rb : nullptr;
        col.game_object = col.rigidbody ? &col.rigidbody->game_object() : &other.collider->game_object();
        col.relative_velocity = velocity_of(other) - velocity_of(self);
        col.contacts.clear();
        for (std::size_t i = first; i < last; ++i) {
            const PairEntry& e = entries[i];
            for (std::uint32_t k = 0; k < e.count; ++k) {
                ContactPoint p = points[e.first + k];
                if (!self_is_lo) {
                    p.normal = -p.normal;
                }
                col.contacts.push_back(p);
            }
        }
        for (Component* c : receivers) {
            if (enter) {
                ContactDispatch::collision_enter(*c, col);
            } else {
                ContactDispatch::collision_stay(*c, col);
            }
        }
    }

    void report_contacts() {
        gather_contacts();
        current.clear();
        dispatching = true;
        std::size_t prev = 0;
        for (std::size_t i = 0; i < entries.size();) {
            std::size_t j = i + 1;
            while (j < entries.size() && entries[j].key == entries[i].key) {
                ++j;
            }
            const ContactKey key = entries[i].key;
            current.push_back(key);
            while (prev < previous.size() && previous[prev] < key) {
                ++prev;
            }
            const bool was = prev < previous.size() && previous[prev] == key;
            const bool trigger = entries[i].trigger;
            if (!trigger || !was) {
                ColliderRecord& lo = *entries[i].lo;
                ColliderRecord& hi = *entries[i].hi;
                deliver(lo, hi, trigger, !was, i, j, true);
                deliver(hi, lo, trigger, !was, i, j, false);
            }
            i = j;
        }
        dispatching = false;
        previous.swap(current);
    }
};

namespace {

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (!btCollisionDispatcher::needsCollision(a, b)) {
        return false;
    }
    return m_impl.pair_allowed(info_of(a), info_of(b));
}

bool BroadphaseFilter::empty_body(const ObjectInfo& i) {
    return i.kind == ObjectKind::Body && i.body->children.empty();
}

bool BroadphaseFilter::moves_freely(const ObjectInfo& i) {
    return PhysicsWorldImpl::dynamic(i);
}

}  // namespace

namespace {

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(PhysicsWorldImpl& impl, const ObjectInfo& self, const btTransform& from,
                  const btTransform& to, const btVector3& motion)
        : ClosestConvexResultCallback(from.getOrigin(), to.getOrigin()),
          m_impl(impl),
          m_self(self),
          m_motion(motion) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectInfo& i = info_of(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (i.kind == ObjectKind::Trigger) {
            return false;
        }
        if (i.kind == ObjectKind::Body &&
            (i.body == m_self.body || !i.body->kinematic || i.body->children.empty())) {
            return false;  // dynamic bodies meet in the ordinary way
        }
        return m_impl.pair_allowed(m_self, i);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        const btVector3 n = normal_in_world
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Sliding along a surface or leaving it is no hit.
        if (n.dot(m_motion) >= -1e-3f * m_motion.length()) {
            return m_closestHitFraction;
        }
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }

    PhysicsWorldImpl& m_impl;
    const ObjectInfo& m_self;
    btVector3 m_motion;
};

}  // namespace

void PhysicsWorldImpl::advance_fast_bodies(float dt) {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (b.removed || !b.in_world || b.kinematic || !b.sweepable || b.children.empty() ||
            !b.body->isActive()) {
            continue;
        }
        btRigidBody& body = *b.body;
        const btVector3 gravity = body.getGravity() * body.getLinearFactor();
        const btVector3 next = body.getLinearVelocity() + gravity * dt;
        const btVector3 motion = next * dt;
        const float length = motion.length();
        if (length <= b.sweep_threshold) {
            continue;
        }
        refresh_bounds();
        float fraction = 1.0f;
        const btTransform& pose = body.getWorldTransform();
        for (int i = 0; i < static_cast<int>(b.children.size()); ++i) {
            const auto* shape = static_cast<const btConvexShape*>(b.child_shape(i));
            const btTransform from = pose * b.child_transform(i);
            btTransform to = from;
            to.setOrigin(from.getOrigin() + motion);
            SweepCallback cb(*this, b.info, from, to, motion);
            dynamics.convexSweepTest(shape, from, to, cb, 0.0f);
            if (cb.hasHit()) {
                fraction = std::min(fraction, cb.m_closestHitFraction);
            }
        }
        // Touching already (or overlapping): the ordinary contact handles it.
        if (fraction >= 1.0f || fraction * length <= 2.0f * k_sweep_overlap) {
            continue;
        }
        const float travel = fraction * length + k_sweep_overlap;
        body.setLinearVelocity(motion / length * (travel / dt) - gravity * dt);
        advanced.push_back(Advanced{&b, next});
    }
}

// --- PhysicsWorld ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine)
    : m_engine(&engine), m_impl(std::make_unique<PhysicsWorldImpl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixed_step(float dt) {
    PhysicsWorldImpl& w = *m_impl;
    w.prepare();
    w.apply_forces(dt);
    w.advance_fast_bodies(dt);
    w.dynamics.stepSimulation(dt, 0, dt);
    w.stale_bounds.clear();
    w.restore_advanced();
    w.write_back();
    w.report_contacts();
}

void PhysicsWorld::scene_loaded(int /*build_index*/) {
    set_gravity(k_default_gravity);
}

void PhysicsWorld::set_gravity(const Vec3& gravity) {
    if (!finite(gravity)) {
        m_engine->log().warning(
            "the world's gravity cannot be set to a value that is not a number; it stays as it was");
        return;
    }
    m_gravity = gravity;
    m_impl->dynamics.setGravity(to_bt(gravity));
    for (auto& b : m_impl->bodies) {
        if (!b->removed && b->in_world && !b->kinematic) {
            b->body->activate(true);
        }
    }
}

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        m_engine->log().warning("set_layer_collision: layers are 0 to 31, not " + std::to_string(a) +
                                " and " + std::to_string(b));
        return;
    }
    auto set = [&](int row, int col) {
        const std::uint32_t bit = 1u << static_cast<unsigned>(col);
        auto& r = m_impl->layer_rows[static_cast<std::size_t>(row)];
        r = collide ? (r | bit) : (r & ~bit);
    };
    set(a, b);
    set(b, a);
    for (auto& body : m_impl->bodies) {
        if (!body->removed && body->in_world && !body->kinematic) {
            body->body->activate(true);
        }
    }
}

bool PhysicsWorld::layers_collide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        return false;
    }
    return m_impl->layers_collide(a, b);
}

namespace {

struct NearestRay : btCollisionWorld::RayResultCallback {
    NearestRay(PhysicsWorldImpl& impl, LayerMask mask, QueryTriggers triggers, const btVector3& from,
               const btVector3& to)
        : m_impl(impl), m_mask(mask), m_triggers(triggers), m_from(from), m_to(to) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectInfo& i = info_of(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (i.kind == ObjectKind::Trigger && m_triggers == QueryTriggers::Ignore) {
            return false;
        }
        return !(i.kind == ObjectKind::Body && i.body->children.empty());
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        const ObjectInfo& i = info_of(r.m_collisionObject);
        const btVector3 point = m_from.lerp(m_to, r.m_hitFraction);
        int index = -1;
        if (i.kind == ObjectKind::Body && r.m_localShapeInfo) {
            index = r.m_localShapeInfo->m_triangleIndex;
        }
        ColliderRecord* c = m_impl.collider_at(i, index, point);
        if (!c || c->removed || !m_mask.contains(c->collider->game_object().layer())) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = c;
        normal = normal_in_world ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    PhysicsWorldImpl& m_impl;
    LayerMask m_mask;
    QueryTriggers m_triggers;
    btVector3 m_from;
    btVector3 m_to;
    ColliderRecord* hit = nullptr;
    btVector3 normal{0.0f, 0.0f, 0.0f};
};

}  // namespace

bool PhysicsWorld::raycast(const Ray& ray, RaycastHit& hit, float max_distance, LayerMask mask,
                           QueryTriggers triggers) {
    PhysicsWorldImpl& w = *m_impl;
    if (!finite(ray.origin) || !finite(ray.direction) || std::isnan(max_distance)) {
        if (!w.warned_ray_nan) {
            w.warned_ray_nan = true;
            m_engine->log().warning("raycast refused: its origin, direction or length is not a number");
        }
        return false;
    }
    const float len2 = glm::dot(ray.direction, ray.direction);
    if (!(len2 > 1e-24f)) {
        if (!w.warned_ray_zero) {
            w.warned_ray_zero = true;
            m_engine->log().warning("raycast refused: its direction is zero");
        }
        return false;
    }
    w.warned_ray_nan = w.warned_ray_zero = false;
    if (max_distance <= 0.0f) {
        return false;
    }
    w.prepare();
    w.refresh_bounds();
    const Vec3 dir = ray.direction / std::sqrt(len2);
    float length = std::min(max_distance, k_max_ray);
    const btVector3 from = to_bt(ray.origin);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const btVector3 to = to_bt(ray.origin + dir * length);
        NearestRay cb(w, mask, triggers, from, to);
        w.dynamics.rayTest(from, to, cb);
        if (!cb.hit) {
            return false;
        }
        const float distance = cb.m_closestHitFraction * length;
        if (attempt == 0 && distance > k_refine_ray) {
            length = std::min(distance + 1.0f, length);
            continue;
        }
        hit.collider = cb.hit->collider;
        hit.game_object = &cb.hit->collider->game_object();
        hit.rigidbody = cb.hit->owner ? cb.hit->owner->rb : nullptr;
        hit.distance = distance;
        hit.point = ray.origin + dir * distance;
        const Vec3 n = to_vec(cb.normal);
        const float nl = glm::length(n);
        hit.normal = nl > 0.0f ? n / nl : -dir;
        return true;
    }
    return false;
}

std::size_t PhysicsWorld::body_count() const {
    return static_cast<std::size_t>(std::count_if(m_impl->bodies.begin(), m_impl->bodies.end(),
                                                  [](const auto& b) { return !b->removed; }));
}

std::size_t PhysicsWorld::collider_count() const {
    return static_cast<std::size_t>(std::count_if(m_impl->colliders.begin(), m_impl->colliders.end(),
                                                  [](const auto& c) { return !c->removed; }));
}

// --- what the components ask --------------------------------------------------------------------

void PhysicsWorld::add_body(Rigidbody& body) {
    m_impl->add_body(body);
}
void PhysicsWorld::remove_body(Rigidbody& body) {
    m_impl->remove_body(body);
}

void PhysicsWorld::body_changed(Rigidbody& body, bool rebuild) {
    BodyRecord* rec = body.m_record;
    if (!rec) {
        return;
    }
    if (rebuild) {
        rec->dirty = true;
        return;
    }
    if (!rec->in_world) {
        return;
    }
    btRigidBody& b = *rec->body;
    m_impl->apply_gravity_flag(*rec);
    const Vec3 lf = linear_factor(body.m_constraints);
    b.setLinearFactor(to_bt(lf));
    b.setAngularFactor(to_bt(angular_factor(body.m_constraints)));
    // A frozen axis also loses the speed it had along it.
    b.setLinearVelocity(b.getLinearVelocity() * to_bt(lf));
    b.setAngularVelocity(b.getAngularVelocity() * to_bt(angular_factor(body.m_constraints)));
    if (!rec->kinematic) {
        b.activate(true);
    }
}

void PhysicsWorld::add_collider(Collider& collider) {
    m_impl->add_collider(collider);
}
void PhysicsWorld::remove_collider(Collider& collider) {
    m_impl->remove_collider(collider);
}

void PhysicsWorld::collider_changed(Collider& collider) {
    if (ColliderRecord* rec = collider.m_record) {
        rec->dirty = true;
        if (rec->owner) {
            rec->owner->dirty = true;
        }
    }
}

Vec3 PhysicsWorld::body_velocity(const Rigidbody& body) const {
    const BodyRecord* rec = body.m_record;
    return rec && rec->in_world ? to_vec(rec->body->getLinearVelocity()) : body.m_velocity;
}

Vec3 PhysicsWorld::body_angular_velocity(const Rigidbody& body) const {
    const BodyRecord* rec = body.m_record;
    return rec && rec->in_world ? to_vec(rec->body->getAngularVelocity()) : body.m_angular_velocity;
}

void PhysicsWorld::set_body_velocity(Rigidbody& body, const Vec3& v) {
    BodyRecord* rec = body.m_record;
    const Vec3 masked = v * linear_factor(body.m_constraints);
    body.m_velocity = masked;
    if (rec && rec->in_world && !rec->kinematic) {
        rec->body->setLinearVelocity(to_bt(masked));
        rec->body->activate(true);
    }
}

void PhysicsWorld::set_body_angular_velocity(Rigidbody& body, const Vec3& w) {
    BodyRecord* rec = body.m_record;
    const Vec3 masked = w * angular_factor(body.m_constraints);
    body.m_angular_velocity = masked;
    if (rec && rec->in_world && !rec->kinematic) {
        rec->body->setAngularVelocity(to_bt(masked));
        rec->body->activate(true);
    }
}

Vec3 PhysicsWorld::body_position(const Rigidbody& body) const {
    const BodyRecord* rec = body.m_record;
    if (!rec || !rec->in_world) {
        return body.game_object().transform().position();
    }
    const btTransform& t = rec->body->getWorldTransform();
    return to_vec(t.getOrigin()) - to_quat(t.getRotation()) * rec->com;
}

Quat PhysicsWorld::body_rotation(const Rigidbody& body) const {
    const BodyRecord* rec = body.m_record;
    if (!rec || !rec->in_world) {
        return body.game_object().transform().rotation();
    }
    return glm::normalize(to_quat(rec->body->getWorldTransform().getRotation()));
}

bool PhysicsWorld::body_sleeping(const Rigidbody& body) const {
    const BodyRecord* rec = body.m_record;
    return rec && rec->in_world && !rec->kinematic && !rec->body->isActive();
}

void PhysicsWorld::wake_body(Rigidbody& body) {
    BodyRecord* rec = body.m_record;
    if (rec && rec->in_world && !rec->kinematic) {
        rec->body->activate(true);
    }
}

Rigidbody* PhysicsWorld::owner_of(const Collider& collider) const {
    if (const ColliderRecord* rec = collider.m_record) {
        return rec->owner ? rec->owner->rb : nullptr;
    }
    const BodyRecord* b = m_impl->find_owner(collider.game_object());
    return b ? b->rb : nullptr;
}

}  // namespace pp
