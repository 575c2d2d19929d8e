#pragma once

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace pp {

// The marbles power bar: the fill sweeps up and down while the level waits for a throw, and the
// throw control (`multicoins`) fires the waiting marble straight or pulled to a side, depending on
// where the marker stands.
class barpwr : public Component {
  public:
    // Width of the marker's track in reference units: the marker's x is fill × this.
    static constexpr float k_track = 660.0f;
    // The middle of the green band, and the sideways force of a straight throw for each unit the
    // marker stands off it: within about 18 units of the line the marble finds the hole.
    static constexpr float k_aim = 330.0f;
    static constexpr float k_lean = 4.5f;

    float powertime = 1.0f;
    float timeat = 0.0f;
    bool starttime = false;  // declared; nothing uses it
    bool backtoback = false;
    bool stop = false;
    Ref<RectTransform> rec;
    Ref<Text> coins;                          // declared; nothing uses it
    Ref<GameObject> coinspanel, rewardpanel;  // declared; nothing uses them
    Ref<ParticleSystem> effect;               // declared; nothing uses it

    // The throw, made `age` scaled seconds before the end of this frame: the marker is judged
    // where it stood then.
    void multicoins(float age = 0.0f);

  protected:
    void start() override;
    void update() override;

  private:
    // One sweep of `step` from (timeat, backtoback), as a frame of that length moves the fill.
    void sweep(float& at, bool& back, float step) const;
    Ref<Image> img;
    // Where this frame's sweep started, so a throw inside the frame finds the marker's place then.
    std::uint64_t m_swept_frame = 0;
    float m_swept_from = 0.0f;
    bool m_swept_back = false;
    float m_swept_step = 0.0f;
    [[maybe_unused]] int t = 0;  // declared; nothing uses it
    Ref<Rigidbody> rig;
};

}  // namespace pp
