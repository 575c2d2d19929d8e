#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// The test list as Google Test prints it, less the "# GetParam() = ..." comments: for a
// parameter struct those are its raw bytes, and CMake's discovery would put them in every
// test name. The names come from each table's name generator instead.
void list_tests() {
    const auto& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        std::printf("%s.\n", suite.name());
        for (int j = 0; j < suite.total_test_count(); ++j) {
            std::printf("  %s\n", suite.GetTestInfo(j)->name());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        list_tests();
        return 0;
    }
    return RUN_ALL_TESTS();
}
