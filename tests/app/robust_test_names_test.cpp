#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace pp {
namespace {

// The list that CMake turns into test names: parameterised cases by their generated names, with
// none of Google Test's "# GetParam() = <raw bytes>" comments.
TEST(TestNames, TheTestListNamesParameterisedCasesReadablyAndWithoutTheirBytes) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::FILE* list = popen(("'" + self + "' --gtest_list_tests").c_str(), "r");
    ASSERT_NE(list, nullptr);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, list)) > 0;) {
        text.append(buf, n);
    }
    ASSERT_EQ(pclose(list), 0);
    EXPECT_NE(text.find("\n  WithExitTwoAndOneShortPrintableLine/ALineOfNulBytes\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("GetParam"), std::string::npos);
    EXPECT_EQ(text.find("-byte object"), std::string::npos);
}

}  // namespace
}  // namespace pp
