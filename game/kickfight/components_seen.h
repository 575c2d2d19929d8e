#pragma once

#include <cstddef>

#include "engine/core/engine.h"

namespace pp {

// The object a component search was made on, and its list of components as it stood then.
// Components are only added at the end or taken out, and every one has an id of its own, so the
// same count and the same last one mean the same list: the search would find what it found.
struct ComponentsSeen {
    ObjectId object;
    std::size_t count = 0;
    ObjectId last;

    static ComponentsSeen of(const GameObject& g) {
        const auto& components = g.components();
        return ComponentsSeen{g.id(), components.size(),
                              components.empty() ? ObjectId{} : components.back()->id()};
    }
    friend bool operator==(const ComponentsSeen&, const ComponentsSeen&) = default;
};

}  // namespace pp
