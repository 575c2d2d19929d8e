#pragma once

#include <cassert>
#include <string>

#include "engine/core/handle.h"

namespace pp {

// Base of everything a handle can point to. Registered for its whole lifetime.
class Object {
  public:
    Object() : m_id(ObjectRegistry::global().add(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectRegistry::global().remove(m_id); }
    ObjectId id() const { return m_id; }
    // The dynamic type's name without namespaces, for dumps and messages.
    std::string type_name() const;

  private:
    ObjectId m_id;
};

template <class T>
Ref<T>::Ref(T* target) : m_id(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}

template <class T>
T* Ref<T>::get() const {
    return static_cast<T*>(ObjectRegistry::global().get(m_id));
}

template <class T>
T* Ref<T>::operator->() const {
    T* p = get();
    assert(p && "dereferencing a null or destroyed Ref: check it first, the target may be gone");
    return p;
}

}  // namespace pp
