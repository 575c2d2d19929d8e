#pragma once

#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace pp {

// Routes pointer input to user-interface elements and lays them out.
class UiSystem : public EngineSystem {
  public:
    explicit UiSystem(Engine& engine) : m_engine(engine) {}
    int order() const override { return -100; }

    // Taps the active element with this name (a button, or any element that takes pointer
    // events). False, with a reason, if no active element has the name.
    [[nodiscard]] bool press(std::string_view name, std::string& error);

  private:
    Engine& m_engine;
};

}  // namespace pp
