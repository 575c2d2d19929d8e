#pragma once

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace pp {

// The boot scene's loading bar: fills over the boot wait and shows the percentage.
class LoadingProgress : public Component {
  public:
    Ref<Image> bar;
    Ref<Text> percent;
    float duration = 8.5f;

  protected:
    void start() override;
    void update() override;

  private:
    double m_started = 0.0;
};

}  // namespace pp
