#pragma once

#include <string>

#include "engine/core/engine.h"

namespace pp {

// Starts the ad mediation service and tells it when the app is paused or resumed.
class MyAppStart : public Component {
  public:
    // A fixed user id (a deployment setting); nothing passes it to the service.
    inline static std::string uniqueUserId;

    // The tag that begins each of its log lines.
    static constexpr const char* k_tag = "[game] ";

  protected:
    void start() override;
    void on_application_pause(bool isPaused) override;
};

}  // namespace pp
