#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace pp {

// A list of handlers that an outside service calls when something happens to an ad. Handlers
// may attach, detach or destroy the ad while it is being raised.
template <class... Args>
class AdEvent {
  public:
    using Handler = std::function<void(Args...)>;

    int add(Handler handler) {
        const int id = m_next++;
        m_handlers.emplace_back(id, std::move(handler));
        return id;
    }
    AdEvent& operator+=(Handler handler) {
        add(std::move(handler));
        return *this;
    }
    void remove(int id) {
        std::erase_if(m_handlers, [id](const auto& h) { return h.first == id; });
    }
    void clear() { m_handlers.clear(); }
    std::size_t size() const { return m_handlers.size(); }

    void raise(Args... args) const {
        const auto handlers = m_handlers;
        for (const auto& [id, fn] : handlers) {
            if (fn) {
                fn(args...);
            }
        }
    }

  private:
    std::vector<std::pair<int, Handler>> m_handlers;
    int m_next = 1;
};

}  // namespace pp
