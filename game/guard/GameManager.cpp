/*
 * Runs the light as a loop between two switches. ChangeLightToRed opens a green phase and times
 * it, and end_green_phase closes it, marks the losers and moves them from the crowd to
 * eliminatedTarget. The light then stays red until LosersCount is back at 0, when fixed_update
 * opens the next green. The crowd is the child count of CharactersParent, so moving a racer out
 * both bars it from later draws and brings the win nearer. The racers read GreenLight and
 * start_lead from here.
 */
#include "game/guard/GameManager.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text.h"
#include "game/guard/CharactesrController.h"

namespace pp {

namespace {
void set_active(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) {
        o->set_active(on);
    }
}
void set_label_visible(const Ref<Text>& t, bool on) {
    if (Text* l = t.get()) {
        l->game_object().set_active(on);
    }
}
}  // namespace

void GameManager::start() {
    GuardDay::start();
    GameObject& eliminate = game_object().engine().create_object("eliminate");
    eliminatedTarget = eliminate;
}

// A container that isn't set counts as an empty crowd, which stops the light cycle and satisfies
// half of the win test.
int GameManager::crowd_size() const {
    const GameObject* crowd = CharactersParent.get();
    return crowd ? crowd->transform().child_count() : 0;
}

void GameManager::set_finish_colour(const Color& c) {
    if (MeshRenderer* r = FinishLine.get()) {
        r->material().set_color("_Color", c);
    }
}

void GameManager::update() {
    if (Text* t = RemainingLosers.get()) {
        t->text = std::to_string(LosersCount);
    }
    // Looked up afresh each frame, as racers lose the tag during play; only whether the list is
    // empty matters.
    Racers = GameObject::find_with_tag("Racer");
    // After a failure an empty field is no success.
    if (!Failed && crowd_size() == 0 && Racers.empty()) {
        Succes = true;
    }
    if (Succes || Failed) {
        set_active(RemainingWindow, false);
        end_day();
    }
}

void GameManager::TapToStart() {
    if (GameObject* head = DollHead.get()) {
        if (auto* anim = head->get_component<Animator>()) {
            anim->set_enabled(true);
        }
    }
    if (AudioSource* song = DollSoundAS.get()) {
        song->play();
    }
    GameStart = true;
    // The tap's phase and the racers' first run count from the tap, not from the next step.
    const float lead = tap_lead();
    // The racers can't run backwards, so a tap after the last step gives them 0, while the phase
    // below takes the signed value.
    start_lead = std::max(lead, 0.0f);
    ChangeLightToGreen(lead);
}

// Nothing is advanced here but the phases already timed; a step that ends one may also open the
// next, if no loser stands.
void GameManager::fixed_update() {
    // Phases end before a new one is timed, which starts counting at the next step.
    for (std::size_t i = 0; i < m_green_left.size();) {
        m_green_left[i] -= Time::fixed_delta_time();
        if (m_green_left[i] <= k_step_slack) {
            // The next entry slides into this index, so it is not raised.
            m_green_left.erase(m_green_left.begin() + static_cast<std::ptrdiff_t>(i));
            end_green_phase();
        } else {
            ++i;
        }
    }
    if (RedLight && !GreenLight && LosersCount == 0) {
        ChangeLightToRed();
    }
}

// Green begins here. With no crowd left it returns early and the light stays red for good.
void GameManager::ChangeLightToRed() {
    if (!RedLight || crowd_size() == 0) {
        return;
    }
    if (GameObject* head = DollHead.get()) {
        if (auto* anim = head->get_component<Animator>()) {
            anim->set_bool("Forward", false);
            anim->set_bool("Backward", true);
        }
    }
    set_label_visible(Day, true);
    set_active(RemainingWindow, false);
    set_finish_colour(Color{0.0f, 1.0f, 0.0f, 1.0f});
    if (AudioSource* song = DollSoundAS.get()) {
        song->play();
    }
    ChangeLightToGreen();
    RedLight = false;
    GreenLight = true;
}

void GameManager::ChangeLightToGreen(float lead) {
    randomDelay = Random::range(2.5f, 4.0f);
    if (AudioSource* song = DollSoundAS.get()) {
        // A shorter phase plays the song faster: 2.5 s gives a pitch of 1.68, 4 s gives 1.05.
        song->set_pitch(4.2f / randomDelay);
    }
    // With a draw of 3 s, a lead of 0.01 leaves 2.99 s to count; a lead of -0.005 leaves 3.005 s,
    // so both end 3 s after the tap.
    m_green_left.push_back(randomDelay - lead);
}

void GameManager::end_green_phase() {
    // Overlapping phases can run out one after the other. One that ends when the light is already
    // red must not mark a second set of losers.
    if (!GreenLight) {
        return;
    }
    if (GameObject* head = DollHead.get()) {
        if (auto* anim = head->get_component<Animator>()) {
            anim->set_bool("Forward", true);
            anim->set_bool("Backward", false);
        }
    }
    if (const int crowd = crowd_size(); crowd > 0) {
        // The upper bound is left out of the draw: 2 to 4 losers from a crowd above ten, otherwise
        // 2 or 3.
        RandomCount = crowd > 10 ? Random::range(2, 5) : Random::range(2, 4);
        // Never more losers than racers left to pick from: the counters show those really marked.
        RandomCount = std::min(RandomCount, crowd);
        if (Text* t = LosersTotal.get()) {
            t->text = std::to_string(RandomCount);
        }
        set_active(RemainingWindow, true);
        set_label_visible(Day, false);
        for (int k = 0; k < RandomCount; ++k) {
            GameObject* crowd_object = CharactersParent.get();
            if (!crowd_object || crowd_object->transform().child_count() == 0) {
                break;
            }
            // Each mark holds the red light until a hit on a loser takes it off again through
            // count_hit.
            ++LosersCount;
            const int index = Random::range(0, crowd_object->transform().child_count());
            GameObject* picked = crowd_object->transform().child(index);
            if (auto* racer = picked->get_component<CharactesrController>()) {
                racer->Loser = true;
                if (Outline* o = racer->outline.get()) {
                    o->set_enabled(true);
                }
            }
            // Moved before the next draw, so the child count shrinks and no racer is picked twice.
            picked->transform().set_parent(eliminatedTarget.get());
        }
    }
    set_finish_colour(Color{1.0f, 0.0f, 0.0f, 1.0f});
    RedLight = true;
    GreenLight = false;
}

}  // namespace pp
