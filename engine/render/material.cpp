/*
 * Stores a material's named colours and numbers. "_Color" and "_Emission" are routed to the public
 * fields color and emission, so both ways of access see the same value; other names go into two
 * small lists that are searched in order. Setting an unknown name adds it, while reading one logs
 * a warning and gives zero.
 */
#include "engine/render/material.h"

#include <string>

#include "engine/core/engine.h"

namespace pp {

namespace {
constexpr std::string_view k_main_color = "_Color";
constexpr std::string_view k_emission = "_Emission";

// Without a running engine there is no log, and the warning is dropped silently.
void warn(std::string_view what, std::string_view property) {
    if (Engine* e = Engine::current_or_null()) {
        e->log().warning("Material has no " + std::string(what) + " property " + std::string(property));
    }
}
}  // namespace

void Material::set_color(std::string_view property, const Color& value) {
    if (property == k_main_color) {
        color = value;
        return;
    }
    // Overwriting in place keeps each name at most once in the list, which lets the readers stop
    // at the first match.
    for (auto& [k, v] : m_colors) {
        if (k == property) {
            v = value;
            return;
        }
    }
    m_colors.emplace_back(std::string(property), value);
}

Color Material::get_color(std::string_view property) const {
    if (property == k_main_color) {
        return color;
    }
    for (const auto& [k, v] : m_colors) {
        if (k == property) {
            return v;
        }
    }
    warn("colour", property);
    return Color{0.0f, 0.0f, 0.0f, 0.0f};
}

// Looks through colours and numbers alike, so true does not tell which kind the property is. The
// two lists are separate, and one name may be in both.
bool Material::has_property(std::string_view property) const {
    if (property == k_main_color || property == k_emission) {
        return true;
    }
    for (const auto& [k, v] : m_colors) {
        if (k == property) {
            return true;
        }
    }
    for (const auto& [k, v] : m_floats) {
        if (k == property) {
            return true;
        }
    }
    return false;
}

// Mirrors set_color() for numbers; here "_Emission" is the name that goes to a field.
void Material::set_float(std::string_view property, float value) {
    if (property == k_emission) {
        emission = value;
        return;
    }
    for (auto& [k, v] : m_floats) {
        if (k == property) {
            v = value;
            return;
        }
    }
    m_floats.emplace_back(std::string(property), value);
}

float Material::get_float(std::string_view property) const {
    if (property == k_emission) {
        return emission;
    }
    for (const auto& [k, v] : m_floats) {
        if (k == property) {
            return v;
        }
    }
    warn("number", property);
    return 0.0f;
}

}  // namespace pp
