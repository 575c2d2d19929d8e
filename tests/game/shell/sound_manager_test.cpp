/*
 * Checks how SoundManager turns its list of named entries into audio sources and plays them by
 * name, then checks the game's real sound table. The fixture loads a scene with five synthesized
 * entries; tests call Play, sPlay and stop on the static instance and look at the sources, the
 * null device's history of started clips and the engine log. Sources are addressed by their index
 * in the list, so the order of the fixture's entries matters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/audio/synth.h"
#include "game/shell/SoundManager.h"
#include "game/shell/sound_bank.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

Sounds entry(const std::string& name, float length = 0.5f, float pitch = 1.0f) {
    Sounds s;
    s.name = name;
    s.clip = synth::render(name, length, {synth::Note{0.0f, length, 440.0f}});
    s.pitch = pitch;
    return s;
}

class SoundManagerTest : public EngineTest {
  protected:
    // The static instance is shared between tests, so it is cleared before the scene loads: a
    // manager already registered makes a later one give way. Indexes used below: 0 click, 1 enem,
    // 2 and 3 the twins, 4 collect_cube.
    SoundManagerTest() {
        SoundManager::instance.reset();
        engine.scene_list().add("first", [](Engine& e) {
            auto& m = e.create_object("sounds").add_component<SoundManager>();
            m.sounds = {entry("click"), entry("enem", 4.7f), entry("twin", 0.3f, 1.0f),
                        entry("twin", 0.3f, 1.5f), entry("collect_cube", 0.1f)};
        });
        engine.scene_list().add("second", [](Engine& e) {
            auto& m = e.create_object("sounds").add_component<SoundManager>();
            m.sounds = {entry("other")};
        });
        engine.load_scene_now(0);
    }
    // The cast is unchecked and holds only while the fixture's engine runs on the null device.
    NullAudioDevice& device() { return static_cast<NullAudioDevice&>(engine.audio()); }
    SoundManager& manager() { return *SoundManager::instance; }
    AudioSource& source(int index) { return *manager().sounds[static_cast<std::size_t>(index)].audio; }
};

TEST_F(SoundManagerTest, EachEntryGetsItsOwnSourceAndNoneStartsOnItsOwn) {
    ASSERT_EQ(manager().sounds.size(), 5u);
    std::set<AudioSource*> sources;
    for (auto& s : manager().sounds) {
        ASSERT_TRUE(s.audio);
        sources.insert(s.audio.get());
        EXPECT_EQ(s.audio->clip, s.clip);
    }
    // A set drops repeats, so five members mean no two entries share a source.
    EXPECT_EQ(sources.size(), 5u);
    EXPECT_FLOAT_EQ(source(3).pitch(), 1.5f);
    engine.frame(0.1);
    EXPECT_TRUE(device().history().empty());
}

TEST_F(SoundManagerTest, OnlyTheFirstOfTwoEntriesWithTheSameNameIsEverUsed) {
    manager().Play("twin");
    manager().sPlay("twin", 2.0f);
    EXPECT_TRUE(source(2).is_playing());
    EXPECT_FALSE(source(3).is_playing());
    EXPECT_FLOAT_EQ(source(2).pitch(), 2.0f);
    EXPECT_FLOAT_EQ(source(3).pitch(), 1.5f);
    manager().stop("twin");
    EXPECT_FALSE(source(2).is_playing());
}

TEST_F(SoundManagerTest, UnknownNamesAndStoppingASilentSourceDoNothing) {
    manager().Play("nope");
    manager().stop("nope");
    manager().sPlay("Click", 3.0f);  // names are compared exactly
    manager().stop("click");
    EXPECT_TRUE(device().history().empty());
    for (const LogLine& l : engine.log().lines()) {
        EXPECT_EQ(l.level, LogLevel::Event) << l.text;
        // rfind from position 0 tests just the start of the text, so no line may begin with
        // "sound".
        EXPECT_EQ(l.text.rfind("sound", 0), std::string::npos) << l.text;
    }
}

TEST_F(SoundManagerTest, APitchSetBySPlayStaysForLaterPlays) {
    manager().sPlay("enem", 1.4f);
    engine.frame(0.5);
    manager().Play("enem");
    ASSERT_EQ(device().history().size(), 2u);
    // The first start is sPlay's; the second comes from Play, which takes no pitch and still runs
    // at 1.4.
    EXPECT_FLOAT_EQ(device().history()[1].pitch, 1.4f);
    EXPECT_TRUE(engine.log().contains("sound enem 1.40"));
}

TEST_F(SoundManagerTest, PlayingAgainRestartsTheClip) {
    manager().Play("click");  // 0.5 s
    engine.frame(0.4);
    manager().Play("click");
    // Now 0.8 s after the first start: without a restart the clip would have ended at 0.5 s.
    engine.frame(0.4);
    EXPECT_TRUE(source(0).is_playing());  // 0.4 s into the restarted clip
    engine.frame(0.2);
    EXPECT_FALSE(source(0).is_playing());
}

TEST_F(SoundManagerTest, CollectCubeClimbsWhileRequestsComeWithinASecond) {
    // The second is measured from the previous request, not from the first: the fourth comes 1.7 s
    // after the first and still climbs to 1.03. The gap of 1.5 s drops the pitch back to 1, and
    // the next climb starts from there.
    const struct {
        double gap;
        float pitch;
    } steps[] = {{0.0, 1.0f}, {0.3, 1.01f}, {0.5, 1.02f}, {0.9, 1.03f}, {1.5, 1.0f}, {0.2, 1.01f}};
    for (const auto& s : steps) {
        if (s.gap > 0.0) {
            simulate(s.gap, 0.05);
        }
        manager().Play("collect_cube");
        EXPECT_NEAR(source(4).pitch(), s.pitch, 1e-5f) << "after a gap of " << s.gap;
    }
}

TEST_F(SoundManagerTest, ASecondManagerInALaterSceneIsGoneBeforeItsFirstFrameAndTheFirstStays) {
    Ref<SoundManager> first = SoundManager::instance;
    engine.load_scene_now(1);
    EXPECT_EQ(engine.find_objects_of_type<SoundManager>().size(), 1u);
    EXPECT_EQ(SoundManager::instance, first);
    // Five entries show that the survivor is the first scene's manager, as the second scene's has
    // one.
    EXPECT_EQ(first->sounds.size(), 5u);
    first->Play("click");
    EXPECT_TRUE(source(0).is_playing());
}

TEST(SoundTable, HasARealClipForEveryNameTheGamePlays) {
    EngineOptions o;
    o.seed = 1;
    Engine engine(o);
    const auto table = make_sound_table();
    std::set<std::string> names;
    for (const auto& s : table) {
        ASSERT_TRUE(s.clip) << s.name;
        EXPECT_EQ(s.clip->name, s.name);
        EXPECT_GT(s.clip->length(), 0.03f) << s.name;
        float peak = 0.0f;
        for (float v : s.clip->pcm()) {
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_GT(peak, 0.1f) << s.name << " is silent";
        EXPECT_LE(peak, 1.0f) << s.name;
        names.insert(s.name);
    }
    for (const char* n :
         {"click", "start", "enem", "red", "search", "fire1", "fire2", "hit1", "hit2", "lose", "win", "star"}) {
        EXPECT_TRUE(names.count(n)) << n;
    }
    // Without an "enem" entry this loop checks nothing; the name check above covers that case.
    for (const auto& s : table) {
        if (s.name == "enem") {
            // At pitch a the song lasts exactly one green phase of 4.7 / a seconds.
            EXPECT_NEAR(s.clip->length(), 4.7f, 1e-3f);
        }
    }
}

}  // namespace
}  // namespace pp
