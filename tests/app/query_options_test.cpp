/*
 * Checks that the query part of a web address becomes the argument list a command line would give.
 * The table-driven test hands each query to args_from_query and compares either the whole list or
 * the error text, so the order of the arguments counts. The last test passes the list on to
 * parse_options, which shows where the work is split: the first step refuses desktop-only options
 * and odd switch values, the second judges names and numbers.
 */
#include "app/query_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace pp {
namespace {

struct QueryCase {
    const char* name;
    const char* query;
    std::vector<std::string> args;  // empty with an error
    // An empty text means the query must succeed. It may not be null, because the test reads its
    // first character to choose the branch.
    const char* error;
};

class QueryOptions : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryOptions, BecomeTheCommandLine) {
    const QueryCase& c = GetParam();
    std::string error;
    const auto args = args_from_query(c.query, error);
    if (c.error[0] != '\0') {
        ASSERT_FALSE(args.has_value()) << c.query;
        EXPECT_EQ(error, c.error);
        return;
    }
    ASSERT_TRUE(args.has_value()) << error;
    EXPECT_EQ(*args, c.args);
}

// Only the first "=" splits a name from its value, so "set=a=1" gives "--set" and "a=1". A "+"
// becomes a space and %41 becomes "A", while a "%" without two hex digits stays as it is. A switch
// gives its bare name for 1 and nothing for 0.
INSTANTIATE_TEST_SUITE_P(
    Addresses, QueryOptions,
    ::testing::Values(
        QueryCase{"Empty", "", {}, ""}, QueryCase{"OnlyMark", "?", {}, ""},
        QueryCase{"Runner",
                  "?scene=1&seed=3&fps=30&seconds=48&input=careful.txt&trace=1",
                  {"--scene", "1", "--seed", "3", "--fps", "30", "--seconds", "48", "--input", "careful.txt",
                   "--trace"},
                  ""},
        QueryCase{"RepeatedSettingsKeepTheirOrder",
                  "set=a=1&set-string=name=Ann+Lee&set=b=-2",
                  {"--set", "a=1", "--set-string", "name=Ann Lee", "--set", "b=-2"},
                  ""},
        QueryCase{"PercentEscapes",
                  "set-string=msg%3Dx=%41%26b%25&scene=red%20light",
                  {"--set-string", "msg=x=A&b%", "--scene", "red light"},
                  ""},
        QueryCase{"StrayPercentStays", "set-string=k=50%&x", {"--set-string", "k=50%", "--x"}, ""},
        QueryCase{"SwitchOffIsLeftOut", "trace=0&debug-keys=1", {"--debug-keys"}, ""},
        QueryCase{"HelpIsASwitch", "help=1", {"--help"}, ""},
        QueryCase{"BareSwitch", "trace&&scene=2", {"--trace", "--scene", "2"}, ""},
        QueryCase{"ValueMissingIsTheParsersToReport", "scene", {"--scene"}, ""},
        QueryCase{"UnknownNamesGoToTheParser", "colour=red", {"--colour", "red"}, ""},
        QueryCase{"SwitchWithAnotherValue", "trace=yes", {}, "trace= needs 1 or 0, not \"yes\""},
        QueryCase{"DesktopOnlyHeadless", "headless=1", {}, "--headless is not available in the browser"},
        QueryCase{"DesktopOnlyData", "scene=1&data=/tmp", {}, "--data is not available in the browser"},
        QueryCase{
            "DesktopOnlyScreenshot", "screenshot=a.png", {}, "--screenshot is not available in the browser"}),
    [](const ::testing::TestParamInfo<QueryCase>& p) { return std::string(p.param.name); });

// The options parser then gives the run what the same command line gives it.
TEST(QueryOptions, ParseLikeTheCommandLine) {
    std::string error;
    const auto args = args_from_query("?scene=1&seed=3&set=level=4&set-string=who=me&trace=1&fps=30", error);
    ASSERT_TRUE(args.has_value()) << error;
    const auto o = parse_options(*args, error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->scene, "1");
    EXPECT_EQ(o->seed, 3u);
    EXPECT_EQ(o->fps, 30);
    EXPECT_TRUE(o->trace);
    ASSERT_EQ(o->set_ints.size(), 1u);
    EXPECT_EQ(o->set_ints[0].first, "level");
    EXPECT_EQ(o->set_ints[0].second, 4);
    ASSERT_EQ(o->set_strings.size(), 1u);
    EXPECT_EQ(o->set_strings[0].second, "me");

    // The bad number passes the first step untouched as "--fps", "abc"; the refusal comes from
    // parse_options, in the words a desktop user would read.
    const auto bad = args_from_query("fps=abc", error);
    ASSERT_TRUE(bad.has_value());
    EXPECT_FALSE(parse_options(*bad, error).has_value());
    EXPECT_EQ(error, "--fps needs a whole number of frames per second from 1 to 10000, not \"abc\"");
}

}  // namespace
}  // namespace pp
