#include "engine/ui/ui_system.h"

#include "engine/ui/button.h"

namespace pp {

bool UiSystem::press(std::string_view name, std::string& error) {
    for (GameObject* g : m_engine.all_objects()) {
        if (!g->active_in_hierarchy() || g->is_destroying() || g->name() != name) {
            continue;
        }
        if (Button* b = g->get_component<Button>(); b && b->is_active_and_enabled()) {
            b->click();
            return true;
        }
    }
    error = "no active element named \"" + std::string(name) + "\"";
    return false;
}

}  // namespace pp
