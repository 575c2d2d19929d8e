/*
 * Checks the analytics service inside a small engine: the dependency check, which is answered
 * while frames run and hands its status to a continuation on another thread, and the record of
 * settings kept as JSON in the data folder. The caller has to hold the check object until the
 * answer comes, and nothing is answered until a frame has run. For the record, a second engine
 * opened on the same folder plays the part of a later launch.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "services/analytics_service.h"
#include "services_support.h"

namespace pp {
namespace {

// A data folder that lives as long as the object. Declare it before the engine that uses it:
// locals are destroyed in reverse order, so the engine is gone before the folder is removed.
class TempDir {
  public:
    // Needs a running test, because `current_test_info()` is null outside one. The test's name
    // keeps the folders of different tests apart.
    TempDir() {
        m_path = std::filesystem::temp_directory_path() /
                 ("pp-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left a folder of the same name, and its record would be
        // loaded as if it were this test's.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// Builds an engine that keeps its data in `dir`. Calling it again with the same folder makes the
// new engine find what the former one recorded.
std::unique_ptr<Engine> engine_in(const std::filesystem::path& dir,
                                  nlohmann::json config = nlohmann::json::object()) {
    EngineOptions o;
    o.seed = 1;
    o.data_dir = dir;
    o.config = Config(std::move(config));
    return std::make_unique<Engine>(std::move(o));
}

TEST(DependencyCheck, ContinuationRunsOnAWorkerThreadWithTheConfiguredStatus) {
    struct Case {
        const char* setting;
        DependencyStatus expected;
    };
    for (const Case c :
         {Case{"Available", DependencyStatus::Available}, Case{"Missing", DependencyStatus::Missing},
          Case{"Outdated", DependencyStatus::Outdated}}) {
        auto e = test::make_engine({{"analytics", {{"dependencies", c.setting}}}});
        AnalyticsService& analytics = e->system<AnalyticsService>();
        std::atomic<bool> ran{false};
        std::thread::id worker;
        // Starts at a status that none of the cases expects, so a continuation that never stored
        // its argument would be noticed.
        DependencyStatus got = DependencyStatus::Other;
        DependencyCheck check = analytics.check_and_fix_dependencies_async();
        check.continue_with([&](DependencyStatus s) {
            worker = std::this_thread::get_id();
            got = s;
            // Set last: once the test thread reads true from the atomic, the plain writes to
            // `worker` and `got` are visible to it as well.
            ran = true;
        });
        EXPECT_FALSE(check.answered());
        test::frames(*e, 1);
        // The frame that answered waited for the continuation.
        ASSERT_TRUE(ran) << c.setting;
        EXPECT_EQ(got, c.expected) << c.setting;
        EXPECT_NE(worker, std::this_thread::get_id()) << "the continuation ran on the calling thread";
        // Each case builds its own engine, so the count starts afresh.
        EXPECT_EQ(analytics.dependency_checks(), 1);
    }
}

TEST(DependencyCheck, AnswersAfterTheConfiguredDelay) {
    auto e = test::make_engine({{"analytics", {{"check_delay", 1.0}}}});
    std::atomic<bool> ran{false};
    DependencyCheck check = e->system<AnalyticsService>().check_and_fix_dependencies_async();
    check.continue_with([&](DependencyStatus) { ran = true; });
    // At 60 frames a second, 59 frames are 0.983 s and 61 are 1.017 s. The delay of 1 s lies
    // between them with a frame to spare on either side.
    test::frames(*e, 59);
    EXPECT_FALSE(ran);
    test::frames(*e, 2);
    EXPECT_TRUE(ran);
}

TEST(DependencyCheck, DroppedBeforeItsAnswerItsContinuationNeverRuns) {
    auto e = test::make_engine();
    // Declared outside the inner scope, so it outlives the check and a late continuation would
    // show up here.
    std::atomic<bool> ran{false};
    {
        DependencyCheck check = e->system<AnalyticsService>().check_and_fix_dependencies_async();
        check.continue_with([&](DependencyStatus) { ran = true; });
    }
    // With no delay set, one frame is enough for an answer, as the first test shows. Two frames
    // therefore give a dropped check ample time to fire.
    test::frames(*e, 2);
    EXPECT_FALSE(ran);
}

TEST(DependencyCheck, UnknownStatusSettingCountsAsOther) {
    auto e = test::make_engine({{"analytics", {{"dependencies", "Sideways"}}}});
    AnalyticsService& analytics = e->system<AnalyticsService>();
    // Starts at a status other than the expected one. A plain variable will do, because the frame
    // that answers waits for the continuation to finish.
    DependencyStatus got = DependencyStatus::Available;
    DependencyCheck check = analytics.check_and_fix_dependencies_async();
    check.continue_with([&](DependencyStatus s) { got = s; });
    test::frames(*e, 1);
    EXPECT_EQ(got, DependencyStatus::Other);
    EXPECT_EQ(e->log().texts(LogLevel::Warning).size(), 1u);
}

TEST(AnalyticsService, KeepsWhatItWasToldInAFileAPersonCanRead) {
    TempDir dir;
    {
        auto e = engine_in(dir.path());
        AnalyticsService& analytics = e->system<AnalyticsService>();
        analytics.set_analytics_collection_enabled(true);
        analytics.set_user_property(AnalyticsService::k_user_property_sign_up_method, "Google");
        // The refused property is not stored but counted, which the file shows below as one
        // property and one refusal.
        analytics.set_user_property("", "");
        EXPECT_EQ(analytics.user_property("sign_up_method"), "Google");
        EXPECT_FALSE(analytics.user_property(""));
        // The game's start-up sends this one on every launch: recorded, but no warning.
        EXPECT_TRUE(e->log().texts(LogLevel::Warning).empty());
        EXPECT_EQ(e->log().count("analytics: a user property without a name was refused"), 1u);
    }
    std::ifstream in(dir.path() / AnalyticsService::k_file_name);
    ASSERT_TRUE(in);
    const nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_TRUE(j.at("collection_enabled").get<bool>());
    EXPECT_EQ(j.at("user_properties").at("sign_up_method"), "Google");
    EXPECT_EQ(j.at("user_properties").size(), 1u);
    EXPECT_EQ(j.at("refused_user_properties"), 1);

    // A later run starts from what was recorded.
    auto e = engine_in(dir.path());
    EXPECT_TRUE(e->system<AnalyticsService>().collection_enabled());
    EXPECT_EQ(e->system<AnalyticsService>().user_property("sign_up_method"), "Google");
}

TEST(AnalyticsService, ADamagedFileIsKeptAsideAndANewRecordStarted) {
    TempDir dir;
    {
        // The stream closes at the end of this scope, so the text is on disk before the engine
        // opens the file.
        std::ofstream out(dir.path() / AnalyticsService::k_file_name);
        out << "{ not json";
    }
    auto e = engine_in(dir.path());
    AnalyticsService& analytics = e->system<AnalyticsService>();
    // Nothing is taken over from the unreadable file, so collection starts switched off.
    EXPECT_FALSE(analytics.collection_enabled());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "analytics.json.damaged"));
    EXPECT_EQ(e->log().texts(LogLevel::Warning).size(), 1u);
    analytics.set_analytics_collection_enabled(true);
    // The engine is still alive here, so the setter itself must have written the new file, without
    // waiting for shutdown.
    std::ifstream in(dir.path() / AnalyticsService::k_file_name);
    EXPECT_TRUE(nlohmann::json::parse(in).at("collection_enabled").get<bool>());
}

TEST(AnalyticsService, WithoutADataFolderItKeepsTheRecordInMemory) {
    auto e = test::make_engine();
    AnalyticsService& analytics = e->system<AnalyticsService>();
    analytics.set_user_property("a", "b");
    // An empty path means there is no file behind the record, yet the property set above can still
    // be read back.
    EXPECT_TRUE(analytics.file().empty());
    EXPECT_EQ(analytics.user_property("a"), "b");
}

}  // namespace
}  // namespace pp
