#include "game/finalduel/FillBar.h"

#include "engine/ui/image.h"

namespace pp {

void FillBar::start() {
    m_origin = transform().local_position();
    late_update();
}

void FillBar::late_update() {
    const Image* image = get_component<Image>();
    const float fill = image ? image->fill_amount() : 0.0f;
    // An empty bar keeps a sliver of size so the renderer never gets a flat box.
    const float w = width * fill;
    transform().set_local_scale(Vec3{w > 1e-4f ? w : 1e-4f, height, depth});
    transform().set_local_position(m_origin + Vec3{(w - width) * 0.5f, 0.0f, 0.0f});
}

}  // namespace pp
