#pragma once

#include <cstdint>
#include <vector>

namespace pp {

class Object;

// Identifies an engine object; the generation makes a stale id read as null.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// Process-wide table of live objects. Slots are reused with a new generation, so handles taken
// in one run of an engine never alias objects of a later run.
class ObjectRegistry {
  public:
    static ObjectRegistry& global();
    ObjectId add(Object* object);
    void remove(ObjectId id);
    Object* get(ObjectId id) const {
        if (id.index >= m_slots.size()) {
            return nullptr;
        }
        const Slot& s = m_slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    std::size_t live_count() const { return m_live; }

  private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> m_slots{Slot{}};  // slot 0 stays empty: a default id is null
    std::vector<std::uint32_t> m_free;
    std::size_t m_live = 0;
};

// In the header, so that every reference's look-up is a load rather than a call.
inline ObjectRegistry& ObjectRegistry::global() {
    static ObjectRegistry registry;
    return registry;
}

// A weak reference to an engine object (a game object or a component). Reads as null once the
// target has been destroyed. Re-check it after every co_await.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}            // NOLINT(google-explicit-constructor)
    Ref(T* target);                   // NOLINT(google-explicit-constructor)
    Ref(T& target) : Ref(&target) {}  // NOLINT(google-explicit-constructor)
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT(google-explicit-constructor)

    T* get() const;
    T* operator->() const;
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return m_id; }
    void reset() { m_id = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    ObjectId m_id{};
};

}  // namespace pp
