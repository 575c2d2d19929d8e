#include <gtest/gtest.h>

#include <string>

#include "engine/platform/url.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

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
        UrlCase{"DashOption", "-https://example.com", false}),
    [](const auto& p) { return std::string(p.param.name); });

class UrlOpenTest : public testing::EngineTest {
  protected:
    void SetUp() override { Url::clear_history(); }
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
    EXPECT_EQ(Url::opened(), launched);
    const auto errors = engine.log().texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(
        errors[0],
        "refused to open \"file:///home/player/.ssh/id_rsa\": only http and https addresses are opened");
    EXPECT_EQ(errors[1], "refused to open \"\": the address is empty");
}

TEST_F(UrlOpenTest, AFailingOpenerIsReportedNotHidden) {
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
    EXPECT_NE(errors[0].find("\\x0a"), std::string::npos);
}

}  // namespace
}  // namespace pp
