/*
 * Builds one JSON value out of the engine's state: the unscaled time at the root, then for each
 * loaded scene its root objects, each expanded depth first through its children. The result is a
 * separate value, so it shows the moment of the call and doesn't follow later changes.
 */
#include "app/dump.h"

#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace pp {

namespace {

nlohmann::json dump_object(GameObject& g) {
    nlohmann::json j;
    j["name"] = g.name();
    j["tag"] = g.tag();
    j["layer"] = g.layer();
    j["active"] = g.active_self();
    const Vec3 p = g.transform().position();
    j["position"] = {p.x, p.y, p.z};
    nlohmann::json comps = nlohmann::json::array();
    for (const auto& c : g.components()) {
        comps.push_back(c->type_name());
    }
    j["components"] = comps;
    // The text, fill and material keys are left out when they don't apply, so a reader must test
    // for them.
    if (const Text* t = g.get_component<Text>()) {
        j["text"] = t->text;
    }
    if (const Image* i = g.get_component<Image>()) {
        j["fill"] = i->fill_amount();
    }
    if (const MeshRenderer* r = g.get_component<MeshRenderer>(); r && r->shared_material()) {
        j["material"] = r->shared_material()->name;
    }
    // A default json is null; starting from array() gives a childless object [] instead.
    nlohmann::json children = nlohmann::json::array();
    for (GameObject* child : g.transform().children()) {
        children.push_back(dump_object(*child));
    }
    j["children"] = children;
    return j;
}

}  // namespace

nlohmann::json dump_scenes(Engine& engine) {
    nlohmann::json scenes = nlohmann::json::array();
    for (Scene* s : engine.loaded_scenes()) {
        nlohmann::json js;
        js["index"] = s->build_index();
        js["name"] = s->name();
        // Compared by address, so equal names don't matter.
        js["active"] = s == &engine.active_scene();
        nlohmann::json objects = nlohmann::json::array();
        for (GameObject* g : engine.root_objects(*s)) {
            objects.push_back(dump_object(*g));
        }
        js["objects"] = objects;
        scenes.push_back(js);
    }
    nlohmann::json root;
    root["time"] = engine.unscaled_time();
    root["scenes"] = scenes;
    return root;
}

}  // namespace pp
