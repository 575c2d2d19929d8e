/*
 * Owns the game objects, scenes, systems and timed routines and advances them frame by frame. A
 * new component is registered, woken (awake, then on_enable) and queued for its start, with waking
 * put off while a batch is open. A running frame goes through queued starts, fixed steps, update,
 * routines, systems and late_update, then frees what was destroyed and carries out a requested
 * scene load. Destruction goes in stages, marking, telling, unlisting and freeing, because the
 * lists hold raw pointers that a loop may be walking.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <exception>

#include "engine/audio/audio_device.h"
#include "engine/storage/settings_store.h"

namespace pp {

namespace {
// Live engines in creation order; the newest is the current one.
std::vector<Engine*>& live_engines() {
    static std::vector<Engine*> engines;
    return engines;
}
// Accumulated frame times are compared with this slack so 1/60 s frames step exactly.
constexpr double k_time_epsilon = 1e-9;
// Waits are given in float seconds: a wait due within this much of a frame's time ends in it.
constexpr double k_wait_epsilon = 1e-5;
}  // namespace

[[noreturn]] void Routine::promise_type::unhandled_exception() {
    std::fprintf(stderr, "a timed routine threw: game components must not throw\n");
    // Ends the whole program: an exception from a routine has no caller that could handle it.
    std::terminate();
}

void WaitSecondsAwaiter::await_suspend(Routine::Handle h) const {
    Engine& e = Engine::current();
    RoutineWait w;
    w.kind = RoutineWait::Kind::Seconds;
    const double due = h.promise().due;
    // Counts from the moment the previous wait fell due, not from the frame that noticed it, so
    // repeated waits do not drift. A wait due at 1.00 but resumed at 1.01 is followed by one of
    // 0.25 s that ends at 1.25. A negative due means there was no such wait, and the current time
    // is used.
    w.resume_time = (due >= 0.0 && due < e.time() ? due : e.time()) + static_cast<double>(seconds);
    w.set_frame = e.frame_count();
    e.set_wait(h, std::move(w));
}

void NextFrameAwaiter::await_suspend(Routine::Handle h) const {
    Engine& e = Engine::current();
    RoutineWait w;
    w.kind = RoutineWait::Kind::Frame;
    w.set_frame = e.frame_count();
    e.set_wait(h, std::move(w));
}

void WaitUntilAwaiter::await_suspend(Routine::Handle h) {
    Engine& e = Engine::current();
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.set_frame = e.frame_count();
    // The condition moves into the routine's promise, where routine_ready() asks it once the frame
    // has changed.
    w.condition = std::move(condition);
    e.set_wait(h, std::move(w));
}

// ---------------------------------------------------------------------------------------------

Engine::Engine(EngineOptions options) : m_options(std::move(options)) {
    live_engines().push_back(this);
    s_current = this;
    // A given seed makes the random sequence repeatable; otherwise the clock supplies one that
    // differs between runs.
    const std::uint64_t seed =
        m_options.seed
            ? *m_options.seed
            : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    m_random.reseed(seed);
    // The log reads an atomic copy of the unscaled time, not m_unscaled_time itself. Relaxed order
    // is enough because the value guards no other data.
    m_log.set_clock([this] { return m_log_time.load(std::memory_order_relaxed); });
    // frame() uses the device without a null check, so a silent one stands in until set_audio() is
    // called.
    m_audio = std::make_unique<NullAudioDevice>();
    if (m_options.data_dir.empty()) {
        m_settings = SettingsStore::open_in_memory(&m_log);
    } else {
        m_settings = SettingsStore::open(m_options.data_dir, m_log);
    }
    m_scenes.push_back(std::make_unique<Scene>(-1, "DontDestroyOnLoad", true));
    m_persistent_scene = m_scenes.back().get();
    // Objects created before the first scene load go into this scene, since create_object() falls
    // back on the active one.
    m_scenes.push_back(std::make_unique<Scene>(-1, "Untitled", false));
    m_active_scene = m_scenes.back().get();
}

Engine::~Engine() {
    // Components end before the systems and devices they talk to.
    for (auto& e : m_routines) {
        if (e->handle) {
            // Destroying the coroutine frame runs the destructors of its locals, so it happens
            // while the objects and components still exist.
            e->handle.destroy();
            e->handle = {};
        }
        // The status is shared with any RoutineRef still held outside, which thus learns that the
        // routine ended.
        e->status->state = RoutineState::Aborted;
    }
    m_routines.clear();
    // All parent and child links are cut before the first object is freed, so none is left
    // pointing at one already gone.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        if (*it) {
            (*it)->m_transform.m_children.clear();
            (*it)->m_transform.m_parent = nullptr;
        }
    }
    m_components.clear();
    m_by_type.clear();
    m_start_queue.clear();
    m_objects.clear();
    m_sorted_systems.reset();
    m_systems.clear();
    m_audio.reset();
    m_settings.reset();
    auto& live = live_engines();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // With engines A, then B, destroying B makes A current again; destroying A first leaves B
    // current.
    s_current = live.empty() ? nullptr : live.back();
}

void Engine::set_settings(std::unique_ptr<SettingsStore> store) {
    m_settings = std::move(store);
}

void Engine::set_audio(std::unique_ptr<AudioDevice> device) {
    // The player's settings and pause carry over to the new device.
    if (m_audio && device) {
        device->set_master_volume(m_audio->master_volume());
        device->set_frozen(m_audio->frozen());
    }
    // The assignment destroys the old device, which is why its settings are read above.
    m_audio = std::move(device);
}

// --- systems ------------------------------------------------------------------------------------

EngineSystem* Engine::find_system_raw(std::type_index type) const {
    for (const auto& [t, s] : m_systems) {
        if (t == type) {
            return s.get();
        }
    }
    return nullptr;
}

void Engine::add_system(std::type_index type, std::unique_ptr<EngineSystem> system) {
    m_systems.emplace_back(type, std::move(system));
    // The stable sort keeps systems with equal order() in the order they were added.
    std::stable_sort(m_systems.begin(), m_systems.end(),
                     [](const auto& a, const auto& b) { return a.second->order() < b.second->order(); });
    // Made once per change, so the frame walks the systems without building a list.
    auto sorted = std::make_shared<std::vector<EngineSystem*>>();
    sorted->reserve(m_systems.size());
    for (const auto& [t, s] : m_systems) {
        sorted->push_back(s.get());
    }
    // The list is replaced, not edited: a loop that holds the old one finishes it undisturbed, and
    // a system added meanwhile joins when a list is next fetched.
    m_sorted_systems = std::move(sorted);
}

// --- objects ------------------------------------------------------------------------------------

GameObject& Engine::create_object(std::string name, GameObject* parent) {
    Scene* scene = parent ? parent->scene() : m_active_scene;
    std::unique_ptr<GameObject> owned(new GameObject(*this, *scene, std::move(name)));
    GameObject& g = *owned;
    // Serials rise with creation, and retag() relies on them to keep each tag's list in creation
    // order.
    g.m_serial = m_next_serial++;
    m_objects.push_back(std::move(owned));
    if (parent) {
        g.transform().set_parent(parent, false);
    }
    return g;
}

void Engine::register_component(Component& c) {
    m_components.push_back(&c);
    m_update_list.push_back(&c);
    m_fixed_list.push_back(&c);
    m_late_list.push_back(&c);
    // typeid gives the dynamic type, so the component must be fully constructed by now; called
    // from a base constructor, this would file it under the base.
    m_by_type[std::type_index(typeid(c))].push_back(&c);
    if (m_batch_depth > 0) {
        m_batch_components.push_back(&c);
        return;
    }
    // A component on an inactive object stays asleep until activate_subtree() reaches it.
    if (c.game_object().active_in_hierarchy()) {
        wake(c);
    }
}

// Brings a component to life as far as its state allows, and may be called repeatedly: awake runs
// once in its life, on_enable each time it turns live, and start is queued only if it has not run
// yet.
void Engine::wake(Component& c) {
    if (c.m_destroying) {
        return;
    }
    if (!c.m_awoken) {
        c.m_awoken = true;
        c.awake();
    }
    // awake may have deactivated the object or disabled the component.
    if (c.m_enabled && !c.m_live && c.game_object().active_in_hierarchy() && !c.m_destroying) {
        // Set before the call, so on_enable already sees itself active and a nested wake() cannot
        // call it twice.
        c.m_live = true;
        c.on_enable();
        if (!c.m_started && !c.m_start_queued) {
            // Guards against a second queue entry when the component is disabled and enabled again
            // before its start.
            c.m_start_queued = true;
            m_start_queue.push_back(&c);
        }
    }
}

void Engine::end_batch() {
    assert(m_batch_depth > 0 && "end_batch without begin_batch");
    // Batches nest, and only closing the outermost one wakes the components.
    if (--m_batch_depth > 0) {
        return;
    }
    std::vector<Component*> batch;
    // Taken out of the member first, because an awake may open a batch of its own and fill that
    // list again.
    batch.swap(m_batch_components);
    for (Component* c : batch) {
        if (c->game_object().active_in_hierarchy()) {
            wake(*c);
        }
    }
}

void Engine::activate_subtree(GameObject& g) {
    if (!g.m_active_in_hierarchy) {
        return;
    }
    // Components of an object made in an open batch wake when the batch ends.
    for (const auto& c : g.m_components) {
        if (m_batch_depth > 0 && std::find(m_batch_components.begin(), m_batch_components.end(), c.get()) !=
                                     m_batch_components.end()) {
            continue;
        }
        wake(*c);
    }
    // Walks a copy of the children, since awake and on_enable may reparent objects and change the
    // real list.
    for (GameObject* child : std::vector<GameObject*>(g.transform().children())) {
        activate_subtree(*child);
    }
}

void Engine::deactivate_subtree(GameObject& g) {
    for (const auto& c : g.m_components) {
        stop_routines_of(*c);
        if (c->m_live) {
            // Cleared before on_disable, so a nested deactivation does not call it again. The
            // awoken and started flags stay, so awake and start are not repeated later.
            c->m_live = false;
            c->on_disable();
        }
    }
    for (GameObject* child : std::vector<GameObject*>(g.transform().children())) {
        deactivate_subtree(*child);
    }
}

void Engine::destroy(GameObject& object, float delay) {
    if (delay > 0.0f) {
        // The id is kept, not a pointer, because the object may be gone before the delay runs out.
        // The delay counts scaled time, so it stands still while frozen.
        m_delayed.push_back(DelayedDestroy{object.id(), m_time + static_cast<double>(delay)});
        return;
    }
    if (object.m_destroying) {
        return;
    }
    // Marking takes effect at once: searches by tag or name skip the subtree and its components
    // get no more update moments. on_disable and on_destroy follow in flush_destroyed().
    mark_destroying(object);
    m_marked.push_back(object.id());
}

std::vector<GameObject*> Engine::mark_destroying(GameObject& object) {
    std::vector<GameObject*> subtree;
    collect_subtree(object, subtree);
    for (GameObject* g : subtree) {
        g->m_destroying = true;
        for (const auto& c : g->m_components) {
            c->m_destroying = true;
        }
    }
    return subtree;
}

// Unlike destroying an object, this calls on_disable and on_destroy straight away; only leaving
// the lists and freeing the memory wait for compact().
void Engine::destroy(Component& component) {
    if (component.m_destroying) {
        return;
    }
    component.m_destroying = true;
    stop_routines_of(component);
    if (component.m_live) {
        component.m_live = false;
        component.on_disable();
    }
    // A component that never awoke has nothing to undo, so it is not told.
    if (component.m_awoken) {
        component.on_destroy();
    }
    m_needs_compact = true;
}

void Engine::unregister_component(Component* c) {
    // The lists drop it in one pass at the end of the frame (release_destroyed).
    c->m_unregistered = true;
}

void Engine::collect_subtree(GameObject& object, std::vector<GameObject*>& out) {
    // Parents come before their children here; destroy_now() depends on that when it walks the
    // result backwards.
    out.push_back(&object);
    for (GameObject* child : object.transform().children()) {
        collect_subtree(*child, out);
    }
}

void Engine::dont_destroy_on_load(GameObject& object) {
    // The whole tree moves, even if a child was passed, because unload_scene_objects() picks what
    // to destroy by its roots.
    GameObject* root = object.transform().root();
    std::vector<GameObject*> subtree;
    collect_subtree(*root, subtree);
    for (GameObject* g : subtree) {
        g->m_scene = m_persistent_scene;
    }
}

GameObject& Engine::instantiate(const Prefab& prefab, GameObject* parent) {
    assert(prefab && "instantiate of an empty template: give the field a Prefab in the scene builder");
    // Holding the wakes back until end_batch() lets awake see the object complete and already
    // under its parent.
    begin_batch();
    GameObject& g = prefab.build(*this);
    if (parent) {
        g.transform().set_parent(parent, false);
        std::vector<GameObject*> subtree;
        collect_subtree(g, subtree);
        for (GameObject* o : subtree) {
            // The objects are built in the active scene, so the whole subtree is moved to the
            // parent's scene.
            o->m_scene = parent->scene();
        }
    }
    end_batch();
    return g;
}

GameObject& Engine::instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                                GameObject* parent) {
    assert(prefab && "instantiate of an empty template: give the field a Prefab in the scene builder");
    begin_batch();
    GameObject& g = prefab.build(*this);
    if (parent) {
        g.transform().set_parent(parent, false);
    }
    // Placed while the batch is open, so awake and on_enable already find the position and
    // rotation set.
    g.transform().set_position(position);
    g.transform().set_rotation(rotation);
    end_batch();
    return g;
}

std::vector<GameObject*> Engine::find_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    // Untagged objects are not kept in the tag index, so they need a scan of all objects. Both
    // ways return creation order.
    if (tag == k_untagged) {
        for (const auto& g : m_objects) {
            if (g && g->m_active_in_hierarchy && !g->m_destroying && g->m_tag == tag) {
                out.push_back(g.get());
            }
        }
        return out;
    }
    const auto it = m_tagged.find(tag);
    if (it == m_tagged.end()) {
        return out;
    }
    for (GameObject* g : it->second) {
        if (g->m_active_in_hierarchy && !g->m_destroying) {
            out.push_back(g);
        }
    }
    return out;
}

// Moves an object between tag lists. Passing k_untagged for either side skips that side, as such
// objects are not indexed.
void Engine::retag(GameObject& g, std::string_view from, std::string_view to) {
    if (from != k_untagged) {
        const auto it = m_tagged.find(from);
        if (it != m_tagged.end()) {
            std::erase(it->second, &g);
            if (it->second.empty()) {
                m_tagged.erase(it);
            }
        }
    }
    if (to != k_untagged) {
        auto it = m_tagged.find(to);
        if (it == m_tagged.end()) {
            it = m_tagged.emplace(std::string(to), std::vector<GameObject*>{}).first;
        }
        auto& list = it->second;
        // Inserted by serial: with 3 and 9 listed, an object of serial 5 goes between them,
        // however late it was tagged.
        const auto at =
            std::lower_bound(list.begin(), list.end(), g.m_serial,
                             [](const GameObject* o, std::uint64_t s) { return o->m_serial < s; });
        list.insert(at, &g);
    }
}

GameObject* Engine::find_by_name(std::string_view name) const {
    for (const auto& g : m_objects) {
        // Inactive and dying objects are passed over; among equal names the one created first
        // wins.
        if (g && g->m_active_in_hierarchy && !g->m_destroying && g->m_name == name) {
            return g.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> Engine::all_objects() const {
    std::vector<GameObject*> out;
    out.reserve(m_objects.size());
    for (const auto& g : m_objects) {
        if (g) {
            out.push_back(g.get());
        }
    }
    return out;
}

std::vector<GameObject*> Engine::root_objects(const Scene& scene) const {
    std::vector<GameObject*> out;
    for (const auto& g : m_objects) {
        if (g && g->m_scene == &scene && !g->transform().parent()) {
            out.push_back(g.get());
        }
    }
    return out;
}

void Engine::flush_destroyed() {
    // Objects whose delay ran out are marked now.
    for (std::size_t i = 0; i < m_delayed.size();) {
        // Delays are given as floats: 0.1f is slightly more than 0.1, and without the slack it
        // would miss the frame that ends at 0.1. No step forward after the erase, as the next
        // entry has moved into this place.
        if (m_delayed[i].due <= m_time + k_wait_epsilon) {
            const ObjectId id = m_delayed[i].object;
            m_delayed.erase(m_delayed.begin() + static_cast<std::ptrdiff_t>(i));
            if (auto* g = static_cast<GameObject*>(ObjectRegistry::global().get(id))) {
                destroy(*g);
            }
        } else {
            ++i;
        }
    }
    // on_disable and on_destroy may destroy further objects, so this repeats until no new marks
    // appear.
    while (!m_marked.empty()) {
        std::vector<ObjectId> marked;
        marked.swap(m_marked);
        for (const ObjectId id : marked) {
            // An object marked on its own may already have gone with its parent's subtree; the
            // pending flag keeps it from being told twice.
            if (auto* g = static_cast<GameObject*>(ObjectRegistry::global().get(id));
                g && !g->m_pending_free) {
                destroy_now(*g);
            }
        }
    }
    release_destroyed();
    if (m_needs_compact) {
        compact();
    }
}

void Engine::destroy_now(GameObject& object) {
    const std::vector<GameObject*> subtree = mark_destroying(object);
    // Every on_disable in the subtree runs before the first on_destroy. Nothing is freed in either
    // pass, so the components can still reach each other.
    for (GameObject* g : subtree) {
        for (const auto& c : g->m_components) {
            stop_routines_of(*c);
            if (c->m_live) {
                c->m_live = false;
                c->on_disable();
            }
        }
    }
    for (GameObject* g : subtree) {
        for (const auto& c : g->m_components) {
            if (c->m_awoken) {
                c->on_destroy();
            }
        }
    }
    // Detached from a parent that may live on, which must not keep a child about to be freed.
    object.transform().set_parent(nullptr, true);
    // Children before parents, so no object outlives the one it hangs under.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        for (const auto& c : g->m_components) {
            unregister_component(c.get());
        }
        // The memory stays until release_destroyed(); until then loops recognise the components by
        // their unregistered flag.
        g->m_pending_free = true;
        m_free_list.push_back(g);
    }
}

void Engine::release_destroyed() {
    if (m_free_list.empty()) {
        return;
    }
    // Must come before any freeing, because it reads a flag inside the components themselves.
    drop_unregistered();
    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> doomed;
    for (auto& owned : m_objects) {
        if (owned && owned->m_pending_free) {
            GameObject* raw = owned.get();
            // Ownership moves out and leaves a null behind, so one sweep closes the gaps and keeps
            // creation order. Destructors then run when m_objects no longer holds the dead.
            doomed.emplace(raw, std::move(owned));
        }
    }
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
    std::vector<GameObject*> order;
    order.swap(m_free_list);
    for (GameObject* g : order) {
        g->m_transform.m_children.clear();
        g->m_transform.m_parent = nullptr;
        // Frees the object, in the children-first order set by destroy_now().
        doomed.erase(g);
    }
}

void Engine::drop_unregistered() {
    const auto gone = [](const Component* c) { return c == nullptr || c->m_unregistered; };
    m_components.erase(std::remove_if(m_components.begin(), m_components.end(), gone), m_components.end());
    for (auto* list : {&m_update_list, &m_fixed_list, &m_late_list}) {
        list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
    }
    for (auto& [type, list] : m_by_type) {
        list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
    }
    m_start_queue.erase(std::remove_if(m_start_queue.begin(), m_start_queue.end(), gone),
                        m_start_queue.end());
    m_batch_components.erase(std::remove_if(m_batch_components.begin(), m_batch_components.end(), gone),
                             m_batch_components.end());
}

void Engine::compact() {
    m_needs_compact = false;
    // Components destroyed on their own (destroy(Component&)) leave the lists, then their object.
    std::vector<GameObject*> holders;
    for (const auto& g : m_objects) {
        // Objects being destroyed as a whole are left to release_destroyed().
        if (!g || g->m_destroying) {
            continue;
        }
        bool holds = false;
        for (const auto& c : g->m_components) {
            if (c->m_destroying) {
                unregister_component(c.get());
                holds = true;
            }
        }
        if (holds) {
            holders.push_back(g.get());
        }
    }
    // The engine's lists let go first; only then does erasing from the object free the component.
    drop_unregistered();
    for (GameObject* g : holders) {
        auto& comps = g->m_components;
        comps.erase(
            std::remove_if(comps.begin(), comps.end(), [](const auto& c) { return c->m_unregistered; }),
            comps.end());
    }
}

// --- scenes -------------------------------------------------------------------------------------

bool Engine::load_scene(int build_index) {
    if (!m_scene_list.at(build_index)) {
        m_log.error("no scene number " + std::to_string(build_index) + " in the scene list");
        return false;
    }
    // Only noted here and carried out at the end of the frame, so the caller's objects live on
    // until then. A later request in the same frame replaces this one.
    m_pending_load = build_index;
    return true;
}

bool Engine::load_scene(std::string_view name) {
    const auto index = m_scene_list.index_of(name);
    if (!index) {
        m_log.error("no scene named \"" + std::string(name) + "\" in the scene list");
        return false;
    }
    m_pending_load = *index;
    return true;
}

// Loads at once and cancels a noted request. The old scene's objects are freed during the call, so
// it belongs between frames, not inside a component's moment.
void Engine::load_scene_now(int build_index) {
    m_pending_load.reset();
    perform_scene_load(build_index);
}

std::vector<Scene*> Engine::loaded_scenes() {
    std::vector<Scene*> out;
    for (const auto& s : m_scenes) {
        out.push_back(s.get());
    }
    return out;
}

void Engine::unload_scene_objects() {
    std::vector<GameObject*> roots;
    // Roots are enough, since destroy_now() takes their children along. They are gathered first
    // because destroying changes the parent links.
    for (const auto& g : m_objects) {
        if (g && !g->m_scene->persistent() && !g->transform().parent()) {
            roots.push_back(g.get());
        }
    }
    for (GameObject* g : roots) {
        if (ObjectRegistry::global().get(g->id())) {
            destroy_now(*g);
        }
    }
    release_destroyed();
}

void Engine::perform_scene_load(int build_index) {
    const SceneEntry* entry = m_scene_list.at(build_index);
    if (!entry) {
        m_log.error("no scene number " + std::to_string(build_index) + " in the scene list");
        return;
    }
    unload_scene_objects();
    // Only entries whose object is gone are dropped; a delayed destroy of a persistent object
    // still comes due in the new scene.
    m_delayed.erase(
        std::remove_if(m_delayed.begin(), m_delayed.end(),
                       [](const DelayedDestroy& d) { return !ObjectRegistry::global().get(d.object); }),
        m_delayed.end());
    // The old scene record goes; the persistent scene stays first.
    m_scenes.erase(std::remove_if(m_scenes.begin(), m_scenes.end(),
                                  [](const std::unique_ptr<Scene>& s) { return !s->persistent(); }),
                   m_scenes.end());
    m_scenes.push_back(std::make_unique<Scene>(build_index, entry->name, false));
    m_active_scene = m_scenes.back().get();
    m_log.event("scene " + std::to_string(build_index) + " " + entry->name);
    // In one batch, so every object of the scene exists before the first awake runs and may look
    // for others.
    begin_batch();
    entry->build(*this);
    end_batch();
    // Singletons that found a live instance are gone before the first frame.
    flush_destroyed();
    for (const auto held = sorted_systems(); EngineSystem * s : *held) {
        s->scene_loaded(build_index);
    }
}

// --- routines -----------------------------------------------------------------------------------

RoutineRef Engine::start_routine(Component& owner, Routine routine) {
    // The handle is now this function's to destroy, hence the explicit destroy on the refused
    // path.
    Routine::Handle h = routine.release();
    if (!h) {
        return {};
    }
    if (!owner.game_object().active_in_hierarchy() || owner.m_destroying) {
        m_log.warning("a timed routine of " + owner.type_name() + " on \"" + owner.name() +
                      "\" was not started: its object is inactive");
        h.destroy();
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->handle = h;
    entry->owner = owner.id();
    entry->status = std::make_shared<RoutineStatus>();
    RoutineRef ref(entry->status);
    RoutineEntry* raw = entry.get();
    // The count lets stop_routines_of() skip its scan for components without routines;
    // finish_entry() takes it down again.
    ++owner.m_routines;
    m_routines.push_back(std::move(entry));
    // Runs to the first wait at once. The entry is listed beforehand, so the routine can be
    // stopped from within, and it lives on the heap, so further routines growing the list do not
    // move it.
    step_routine(*raw);
    return ref;
}

void Engine::set_wait(Routine::Handle h, RoutineWait wait) {
    h.promise().wait = std::move(wait);
}

void Engine::step_routine(RoutineEntry& e) {
    // Saved and restored because a running routine may start another, which is stepped inside this
    // one.
    RoutineEntry* previous = m_running_routine;
    m_running_routine = &e;
    e.executing = true;
    auto& promise = e.handle.promise();
    // Tells the next WaitSeconds when the last one fell due; -1 makes it count from the current
    // time.
    promise.due = promise.wait.kind == RoutineWait::Kind::Seconds ? promise.wait.resume_time : -1.0;
    promise.wait = RoutineWait{};
    e.handle.resume();
    e.handle.promise().due = -1.0;
    e.executing = false;
    m_running_routine = previous;
    // Checked before done(), so a routine stopped during its last step reports Aborted, not
    // Finished.
    if (e.aborted) {
        finish_entry(e, RoutineState::Aborted);
    } else if (e.handle.done()) {
        finish_entry(e, RoutineState::Finished);
    }
}

void Engine::finish_entry(RoutineEntry& e, RoutineState state) {
    if (e.handle) {
        e.handle.destroy();
        // The empty handle marks the entry as ended; resume_routines() removes it later, so loops
        // over the list are not disturbed. The owner is looked up by id because it may no longer
        // exist.
        e.handle = {};
        if (auto* owner = static_cast<Component*>(ObjectRegistry::global().get(e.owner))) {
            --owner->m_routines;
        }
    }
    e.status->state = state;
}

// Needs an entry with a live handle. A wait of zero seconds, or a condition that is already true,
// still lasts until the next frame.
bool Engine::routine_ready(const RoutineEntry& e) const {
    const RoutineWait& w = e.handle.promise().wait;
    if (w.set_frame >= m_frame) {
        return false;  // every wait lasts into a later frame
    }
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::Frame:
            return true;
        case RoutineWait::Kind::Seconds:
            return m_time + k_wait_epsilon >= w.resume_time;
        case RoutineWait::Kind::Until:
            return !w.condition || w.condition();
    }
    return true;
}

void Engine::resume_routines() {
    // Waits in seconds that fell due within one frame resume in the order they fell due, as short
    // frames would resume them: they take the places in the starting order that those routines
    // held, and every other routine keeps its own. On a tie the one started first goes first.
    // Routines started while resuming wait into the next frame.
    auto& due = m_resume_due;
    auto& slots = m_resume_slots;
    due.clear();
    slots.clear();
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *m_routines[i];
        if (e.handle && !e.aborted && e.handle.promise().wait.kind == RoutineWait::Kind::Seconds &&
            routine_ready(e)) {
            due.emplace_back(e.handle.promise().wait.resume_time, &e);
            slots.push_back(i);
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Say routines 0 and 2 wait in seconds, due at 1.03 and 1.01, and routine 1 waits for a frame.
    // The slots are 0 and 2, the sorted order is 2 then 0, so they run as 2, 1, 0.
    std::size_t next_due = 0;
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry* e = m_routines[i].get();
        if (next_due < slots.size() && slots[next_due] == i) {
            e = due[next_due++].second;
        }
        // Asked again at its turn, because a routine resumed earlier in this pass may have stopped
        // this one.
        if (e->handle && !e->aborted && routine_ready(*e)) {
            step_routine(*e);
        }
    }
    // Ended entries leave only after the loop, which keeps the indices and entry pointers above
    // valid.
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(),
                                    [](const std::unique_ptr<RoutineEntry>& e) { return !e->handle; }),
                     m_routines.end());
}

void Engine::stop_routines_of(const Component& owner) {
    if (owner.m_routines == 0) {
        return;
    }
    const ObjectId id = owner.id();
    for (auto& e : m_routines) {
        if (e->handle && e->owner == id && !e->aborted) {
            e->aborted = true;
            // A routine that stops its own object ends at its next suspension.
            if (!e->executing) {
                finish_entry(*e, RoutineState::Aborted);
            }
        }
    }
}

// The shared status object identifies the routine. A reference to one that has ended matches
// nothing, as its entry has no handle any more.
void Engine::stop_routine(const RoutineRef& ref) {
    for (auto& e : m_routines) {
        if (e->handle && e->status == ref.status() && !e->aborted) {
            e->aborted = true;
            if (!e->executing) {
                finish_entry(*e, RoutineState::Aborted);
            }
        }
    }
}

std::size_t Engine::running_routine_count() const {
    return static_cast<std::size_t>(std::count_if(m_routines.begin(), m_routines.end(),
                                                  [](const auto& e) { return e->handle && !e->aborted; }));
}

// --- frame --------------------------------------------------------------------------------------

void Engine::run_pending_starts() {
    // Starts may add components that queue their own start; run until the queue is empty.
    while (!m_start_queue.empty()) {
        std::vector<Component*> queue;
        queue.swap(m_start_queue);
        for (Component* c : queue) {
            // Cleared even if the start is skipped, so a component disabled before its start can
            // be queued again by wake().
            c->m_start_queued = false;
            if (c->m_started || !c->m_live || c->m_destroying) {
                continue;
            }
            // Set before the call, so disabling and enabling inside start does not queue it again.
            c->m_started = true;
            c->start();
        }
    }
}

// Calls one moment on each component that is live and started. The flag passed in is the one the
// base version of that moment sets, so an override must not call the base version, or the
// component is taken off the list.
void Engine::run_moment(std::vector<Component*>& list, bool Component::*unused, void (Component::*moment)()) {
    // Components added meanwhile wait for their start, so only those listed now are run.
    const std::size_t n = list.size();
    bool prune = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Read by index, since a moment may add components and make the vector reallocate.
        Component* c = list[i];
        if (c->m_unregistered || c->*unused) {
            prune = true;
            continue;
        }
        if (c->m_live && c->m_started && !c->m_destroying) {
            (c->*moment)();
            prune = prune || c->*unused;
        }
    }
    // A component whose moment is the engine's default is never asked again.
    if (prune) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [unused](const Component* c) { return c->m_unregistered || c->*unused; }),
                   list.end());
    }
}

void Engine::frame(double dt) {
    if (dt < 0.0) {
        dt = 0.0;
    }
    // Raised before anything runs, so waits set during the last frame count as belonging to an
    // earlier one.
    ++m_frame;
    const double frame_start = m_unscaled_time;
    m_unscaled_delta = static_cast<float>(dt);
    m_unscaled_time += dt;
    m_log_time.store(m_unscaled_time, std::memory_order_relaxed);
    // Comes before the frozen check, so the device is serviced while the game stands still.
    m_audio->update(m_unscaled_time);
    if (frozen()) {
        frozen_frame();
        return;
    }
    m_delta = static_cast<float>(dt * static_cast<double>(m_time_scale));
    // Adds the rounded float, so game time is the sum of the deltas that components are given.
    m_time += static_cast<double>(m_delta);

    m_input.begin_frame(frame_start, dt, static_cast<double>(m_time_scale));
    run_pending_starts();

    // Physics steps of 0.02 s, as many as the scaled frame time holds. The sum is kept in double
    // from the frame's own length, so the steps fall at the same instants at any frame rate.
    const double scaled = dt * static_cast<double>(m_time_scale);
    const double step = static_cast<double>(fixed_delta_time());
    m_fixed_accumulator += scaled;
    // One list serves all steps of this frame; a system added during a step gets its first fixed
    // step in the next frame.
    const auto systems = sorted_systems();
    // With 0.01 s left over and a scaled frame of 0.05 s the sum is 0.06, which gives three steps
    // of 0.02. They end 0.01, 0.03 and 0.05 s into the frame, and input is advanced to those
    // instants.
    while (m_fixed_accumulator + k_time_epsilon >= step) {
        // The events up to the end of this step's span reach it; later ones wait for the next.
        m_input.advance_to(scaled - (m_fixed_accumulator - step));
        m_fixed_accumulator -= step;
        m_in_fixed = true;
        m_input.set_in_fixed_step(true);
        // Repeated before every step, so a component added in one step has had its start before
        // its first fixed_update.
        run_pending_starts();
        run_moment(m_fixed_list, &Component::m_no_fixed_update, &Component::fixed_update);
        for (EngineSystem* s : *systems) {
            s->fixed_step(fixed_delta_time());
        }
        ++m_fixed_steps;
        // Done after each step, so a press is not handed to the next step of the same frame again.
        m_input.consume_fixed_edges();
        m_input.set_in_fixed_step(false);
        m_in_fixed = false;
    }
    // The slack can let a step run a hair early and leave a tiny negative rest, which is dropped.
    if (m_fixed_accumulator < 0.0) {
        m_fixed_accumulator = 0.0;
    }
    m_input.finish_frame_events();

    run_pending_starts();
    run_moment(m_update_list, &Component::m_no_update, &Component::update);
    // After every update and before late_update, so routines see the results of this frame's
    // updates.
    resume_routines();
    for (const auto held = sorted_systems(); EngineSystem * s : *held) {
        s->frame_update(m_delta);
    }
    run_moment(m_late_list, &Component::m_no_late_update, &Component::late_update);
    for (const auto held = sorted_systems(); EngineSystem * s : *held) {
        s->late_frame(m_delta);
    }
    // No moment list is being walked any more, so objects can be freed here.
    flush_destroyed();
    if (m_pending_load) {
        const int index = *m_pending_load;
        // Reset before loading, so a load requested while the new scene is built is kept for the
        // end of the next frame.
        m_pending_load.reset();
        perform_scene_load(index);
    }
    // Settings that a full or failing disk refused are tried again about once a second, so a
    // short outage loses nothing even when the game writes nothing new.
    if (m_settings && m_settings->pending_writes() > 0 && m_unscaled_time >= m_next_store_retry) {
        m_next_store_retry = m_unscaled_time + 1.0;
        (void)m_settings->retry_pending();
    }
}

// A frame with game time at rest: no starts, steps, updates or routines, and m_time and the step
// remainder stay as they are. Destroyed objects and scene loads are still handled, so a menu can
// leave the scene.
void Engine::frozen_frame() {
    m_delta = 0.0f;
    m_input.begin_frame();
    m_input.finish_frame_events();
    // What the menu was tapped with must not reach the game's next physics step.
    m_input.consume_fixed_edges();
    for (const auto held = sorted_systems(); EngineSystem * s : *held) {
        if (s->runs_while_frozen()) {
            s->frame_update(0.0f);
        }
    }
    flush_destroyed();
    if (m_pending_load) {
        const int index = *m_pending_load;
        m_pending_load.reset();
        perform_scene_load(index);
    }
}

void Engine::set_frozen(Hold by, bool frozen) {
    const bool was = this->frozen();
    const auto bit = static_cast<unsigned>(by);
    // Each holder has its own bit and the game stays frozen while any is set. If two hold with
    // bits 1 and 2, releasing the first turns 3 into 2, which is still frozen.
    m_frozen = frozen ? (m_frozen | bit) : (m_frozen & ~bit);
    // Audio and input are told only when the overall state changes, not for each further holder.
    if (this->frozen() == was) {
        return;
    }
    m_audio->set_frozen(this->frozen());
    if (this->frozen()) {
        m_input.hold();
    } else {
        m_input.release_hold();
    }
}

void Engine::simulate(double seconds, double dt) {
    // Measured in unscaled time, in whole frames: 0.1 s at 0.03 takes four. The slack keeps
    // rounding from adding a frame, and dt must be above zero or the clock never gets there.
    const double end = m_unscaled_time + seconds - k_time_epsilon;
    while (m_unscaled_time < end) {
        frame(dt);
    }
}

void Engine::render() {
    for (const auto held = sorted_systems(); EngineSystem * s : *held) {
        s->render();
    }
}

int Engine::add_pause_listener(std::function<void(bool)> listener) {
    const int id = m_next_listener++;
    m_pause_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Engine::remove_pause_listener(int id) {
    m_pause_listeners.erase(std::remove_if(m_pause_listeners.begin(), m_pause_listeners.end(),
                                           [id](const auto& l) { return l.first == id; }),
                            m_pause_listeners.end());
}

void Engine::set_paused(bool paused) {
    m_paused = paused;
    // A copy, so a listener may add or remove listeners during the call; one removed meanwhile is
    // still called this round.
    const auto listeners = m_pause_listeners;
    for (const auto& [id, fn] : listeners) {
        fn(paused);
    }
    // The count is fixed first, so components added by a handler are not told of this change. Each
    // call notifies, even when the paused state is the same as before.
    const std::size_t n = m_components.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Component* c = m_components[i]) {
            ContactDispatch::application_pause(*c, paused);
        }
    }
}

}  // namespace pp
