/*
 * Gives each live object a slot index paired with a generation number, and recycles freed slots
 * through a free list. Object's constructor calls add and its destructor calls remove, so ids
 * follow object lifetimes.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace pp {

ObjectId ObjectRegistry::add(Object* object) {
    std::uint32_t index = 0;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.push_back(Slot{});
    }
    m_slots[index].object = object;
    ++m_live;
    return ObjectId{index, m_slots[index].generation};
}

void ObjectRegistry::remove(ObjectId id) {
    if (id.index == 0 || id.index >= m_slots.size()) {
        return;
    }
    Slot& s = m_slots[id.index];
    if (s.generation != id.generation) {
        return;
    }
    s.object = nullptr;
    // Ids still held for the dead object stop matching: if it had generation 4, the slot's next
    // object gets 5.
    ++s.generation;
    m_free.push_back(id.index);
    --m_live;
}

std::string Object::type_name() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    // The mangled name stands in when demangling fails.
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const auto colon = name.rfind("::");
    if (colon != std::string::npos) {
        name = name.substr(colon + 2);
    }
    return name;
}

}  // namespace pp
