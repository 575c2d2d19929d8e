/*
 * Covers the path of a web address from the filter, through Url::open(), to the program that shows
 * it. The filter is checked against a table; the open tests replace the opener with a lambda and
 * look at the history and the log. The launcher tests call sdl_open_url() directly and put a
 * script named xdg-open on the PATH, which leaves its findings in a file. Opener, history and PATH
 * belong to the whole process, so the fixtures reset them around each test.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/platform/url.h"
#include "engine/platform/window.h"
#include "support/engine_fixture.h"
#include "support/run_game.h"

namespace pp {
namespace {

// One row of the filter table; a row with allowed false also demands that the filter gives a
// reason.
struct UrlCase {
    const char* name;
    const char* address;
    bool allowed;
};

class UrlFilterTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlFilterTest, OnlyPlainHttpAndHttpsAddressesPass) {
    std::string why;
    EXPECT_EQ(Url::is_allowed(GetParam().address, &why), GetParam().allowed) << why;
    if (!GetParam().allowed) {
        EXPECT_FALSE(why.empty());
    }
}

// Several rows sit on either side of a rule: port 65535 passes while 0 and 99999 fail, and one
// final dot passes while an empty label inside the host fails. The NextLineInPath literal is split
// in two because the letter b would otherwise be read as another hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlFilterTest,
    ::testing::Values(
        UrlCase{"Https", "https://play.google.com/store/apps/details?id=com.example.game", true},
        UrlCase{"Http", "http://example.com", true}, UrlCase{"UpperCaseScheme", "HTTPS://Example.com/", true},
        UrlCase{"Port", "https://example.com:8443/x", true}, UrlCase{"Ipv6", "http://[::1]:8080/", true},
        UrlCase{"Fragment", "https://example.com#top", true}, UrlCase{"Empty", "", false},
        UrlCase{"File", "file:///etc/passwd", false}, UrlCase{"Javascript", "javascript:alert(1)", false},
        UrlCase{"MarketScheme", "market://details?id=x", false},
        UrlCase{"CustomScheme", "steam://run/1", false}, UrlCase{"NoHost", "https://", false},
        UrlCase{"NoHostPath", "https:///etc", false},
        UrlCase{"SchemeOnlyPrefix", "httpsx://example.com", false},
        UrlCase{"LeadingSpace", " https://example.com", false},
        UrlCase{"Newline", "https://example.com/\n--help", false},
        UrlCase{"Quote", "https://example.com/\"a", false},
        UrlCase{"UserInfo", "https://user:pw@evil.example", false},
        UrlCase{"BadPort", "https://example.com:80a/", false},
        UrlCase{"BadHost", "https://exa_mple.com/", false},
        UrlCase{"DashOption", "-https://example.com", false},
        UrlCase{"PortZero", "https://example.com:0/", false},
        UrlCase{"PortTooHigh", "https://example.com:99999/", false},
        UrlCase{"HighestPort", "https://example.com:65535/", true},
        UrlCase{"EmptyLabel", "https://a..b/", false}, UrlCase{"LeadingDot", "https://.example.com/", false},
        UrlCase{"LabelEndsInDash", "https://a-.example.com/", false},
        UrlCase{"FinalDot", "https://example.com./", true},
        UrlCase{"NextLineInPath",
                "https://example.com/a\xc2\x85"
                "b",
                false},
        UrlCase{"RightToLeftOverride", "https://example.com/\xe2\x80\xaegpj.exe", false},
        UrlCase{"NotUtf8", "https://example.com/\xff", false},
        UrlCase{"Unicode", "https://example.com/caf\xc3\xa9", true}),
    [](const auto& p) { return std::string(p.param.name); });

class UrlOpenTest : public testing::EngineTest {
  protected:
    void SetUp() override { Url::clear_history(); }
    // The openers set by tests may capture their locals by reference, so the opener must be taken
    // out before the next test can call it.
    void TearDown() override {
        Url::set_opener(nullptr);
        Url::clear_history();
    }
};

TEST_F(UrlOpenTest, AllowedAddressesReachTheOpenerAndOthersAreRefusedWithAnErrorLine) {
    std::vector<std::string> launched;
    Url::set_opener([&](const std::string& a, std::string&) {
        launched.push_back(a);
        return true;
    });
    EXPECT_TRUE(Url::open("https://example.com/store"));
    EXPECT_FALSE(Url::open("file:///home/player/.ssh/id_rsa"));
    EXPECT_FALSE(Url::open(""));
    EXPECT_EQ(launched, (std::vector<std::string>{"https://example.com/store"}));
    // The history holds the accepted address alone; the refused ones appear in neither list.
    EXPECT_EQ(Url::opened(), launched);
    const auto errors = engine.log().texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(
        errors[0],
        "refused to open \"file:///home/player/.ssh/id_rsa\": only http and https addresses are opened");
    EXPECT_EQ(errors[1], "refused to open \"\": the address is empty");
}

TEST_F(UrlOpenTest, AFailingOpenerIsReportedNotHidden) {
    // The opener explains its failure through the second parameter, and Url::open() must carry
    // that text into the log line after the address.
    Url::set_opener([](const std::string&, std::string& error) {
        error = "no browser launcher (xdg-open) is installed";
        return false;
    });
    EXPECT_FALSE(Url::open("https://example.com"));
    EXPECT_TRUE(engine.log().contains(
        "cannot open \"https://example.com\": no browser launcher (xdg-open) is installed"));
}

TEST_F(UrlOpenTest, ControlCharactersNeverReachTheLog) {
    EXPECT_FALSE(Url::open("ftp://x\n[0.000] win"));
    const auto errors = engine.log().texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find('\n'), std::string::npos);
    // The newline has to show up as the four visible characters \x0a, which keeps the entry on one
    // line.
    EXPECT_NE(errors[0].find("\\x0a"), std::string::npos);
}

TEST_F(UrlOpenTest, InvisibleCharactersNeverReachTheTraceOrTheOpener) {
    EXPECT_FALSE(Url::open("https://example.com/\xe2\x80\xaegpj.exe"));
    EXPECT_TRUE(Url::opened().empty());
    for (const auto& line : engine.log().lines()) {
        EXPECT_EQ(line.text.find("\xe2\x80\xae"), std::string::npos) << line.text;
        // rfind with start 0 can match only at the beginning, so this demands that no line starts
        // with "url ", the mark of a traced address.
        EXPECT_NE(line.text.rfind("url ", 0), 0u) << line.text;
    }
    EXPECT_EQ(engine.log().texts(LogLevel::Error).size(), 1u);
}

// The window's launcher hands the address to xdg-open as one argument, untouched, and says so when
// there is no launcher instead of reporting a success that never happens.
class SdlLauncherTest : public ::testing::Test {
  protected:
    // setenv changes the environment of the whole test process, so the old PATH is kept for
    // TearDown to put back.
    void SetUp() override {
        const char* p = std::getenv("PATH");
        saved_path = p ? p : "";
    }
    void TearDown() override { setenv("PATH", saved_path.c_str(), 1); }
    std::string saved_path;
    testing::TempDir dir;
};

TEST_F(SdlLauncherTest, TheAddressReachesTheLauncherAsOneArgument) {
    // The script writes to a .part file and then renames it, so once this name exists its content
    // is complete and the polling loop cannot read half a line.
    const std::string seen = (dir.path() / "seen.txt").string();
    const std::string script = dir.write("xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " + seen +
                                                         ".part && mv " + seen + ".part " + seen + "\n");
    chmod(script.c_str(), 0755);
    // The test's directory comes first so that its xdg-open is the one found; the system
    // directories stay because the script needs mv.
    setenv("PATH", (dir.str() + ":/usr/bin:/bin").c_str(), 1);
    std::string error;
    // A shell would treat & and ; as the end of a command, so an address pasted into a command
    // line would arrive cut short.
    const std::string address = "https://example.com/store?id=a&b=c;d";
    ASSERT_TRUE(sdl_open_url(address, error)) << error;
    // The launcher may still be running when sdl_open_url() returns, so wait up to 200 * 10 ms = 2
    // s for its file.
    for (int i = 0; i < 200 && !std::filesystem::exists(seen); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(seen);
    std::string got;
    std::getline(in, got);
    // The script prints its argument count, a bar and the first argument, so 1 in front proves the
    // address was not split.
    EXPECT_EQ(got, "1|" + address);
}

TEST_F(SdlLauncherTest, NoLauncherIsAFailureWithAReason) {
    // The only directory on the PATH holds no xdg-open here, so the lookup must fail.
    setenv("PATH", dir.str().c_str(), 1);
    std::string error;
    EXPECT_FALSE(sdl_open_url("https://example.com", error));
    EXPECT_EQ(error, "no browser launcher (xdg-open) is installed");
}

// The launcher gets none of the game's open files: neither one opened the plain way (no
// close-on-exec flag) nor the session log open for writing.
TEST_F(SdlLauncherTest, TheLauncherHoldsNoneOfTheGamesOpenFiles) {
    const std::string plain_path = (dir.path() / "held.txt").string();
    const int plain = ::open(plain_path.c_str(), O_WRONLY | O_CREAT, 0644);
    // Descriptors 0 to 2 are the standard streams, which a launcher may well hold itself; a number
    // from 3 up keeps the script's check meaningful.
    ASSERT_GE(plain, 3);
    std::FILE* log = std::fopen((dir.path() / "session.log").c_str(), "w");
    ASSERT_NE(log, nullptr);
    const int log_fd = fileno(log);
    const std::string seen = (dir.path() / "seen.txt").string();
    // The launcher lists which of the two it holds, once it runs.
    const std::string script = dir.write(
        "xdg-open",
        "#!/bin/sh\nheld=\nfor fd in " + std::to_string(plain) + " " + std::to_string(log_fd) +
            "; do [ -e /proc/$$/fd/$fd ] && held=\"$held $fd\"; done\nprintf 'ran:%s' \"$held\" > " + seen +
            ".part && mv " + seen + ".part " + seen + "\n");
    chmod(script.c_str(), 0755);
    setenv("PATH", (dir.str() + ":/usr/bin:/bin").c_str(), 1);
    std::string error;
    ASSERT_TRUE(sdl_open_url("https://example.com/page", error)) << error;
    for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(seen);
    std::string got;
    std::getline(in, got);
    // Nothing after the colon means neither descriptor was open in the script, while the prefix
    // proves that it ran at all.
    EXPECT_EQ(got, "ran:");
    ::close(plain);
    std::fclose(log);
}

TEST_F(SdlLauncherTest, ALauncherThatCannotStartIsAFailureWithAReason) {
    // Found on the path, but not a program the system can run.
    const std::string script = dir.write("xdg-open", "not a program\n");
    chmod(script.c_str(), 0755);
    // Rewriting the file in place keeps the execute permission set above. Its content is now an
    // ELF header cut off after seven bytes, so the lookup succeeds and starting it fails.
    std::ofstream(script, std::ios::binary | std::ios::trunc) << std::string(
        "\x7f"
        "ELF\x02\x01\x01",
        7);
    setenv("PATH", dir.str().c_str(), 1);
    std::string error;
    EXPECT_FALSE(sdl_open_url("https://example.com", error));
    // Only the fixed beginning is compared; the reason that follows is left open.
    EXPECT_EQ(error.rfind("cannot start xdg-open: ", 0), 0u) << error;
}

}  // namespace
}  // namespace pp
