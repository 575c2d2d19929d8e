/*
 * Writes text through a Log whose trace is a temporary file and reads the printed characters back.
 * Control characters, an invisible line separator and invalid UTF-8 must come out as visible
 * escapes, while ordinary Unicode stays as it is. Every case runs at three log levels.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/log.h"

namespace pp {
namespace {

std::string traced(const std::string& text, LogLevel level) {
    std::FILE* out = std::tmpfile();
    Log log;
    log.set_trace(out);
    log.write(level, text);
    // Rewinding also flushes the pending output, which C requires before a stream switches from
    // writing to reading.
    std::rewind(out);
    std::string printed;
    // An int keeps EOF distinct from the byte 0xff.
    for (int c; (c = std::fgetc(out)) != EOF;) {
        printed += static_cast<char>(c);
    }
    std::fclose(out);
    return printed;
}

struct Forgery {
    const char* name;
    std::string text;
    std::string shown;  // how the trace shows it
};

class LogLines : public ::testing::TestWithParam<Forgery> {};

// A text from outside can neither end its line early nor print escape codes: the trace holds
// exactly one line for it, and nothing that another line could be mistaken for.
TEST_P(LogLines, StayOneLineWithControlAndInvisibleCharactersEscaped) {
    for (const LogLevel level : {LogLevel::Info, LogLevel::Error, LogLevel::Event}) {
        const std::string printed = traced("id: " + GetParam().text, level);
        ASSERT_FALSE(printed.empty());
        // The first newline found is also the last character, so there is exactly one.
        EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
        EXPECT_EQ(printed.find('\r'), std::string::npos) << printed;
        EXPECT_EQ(printed.find('\x1b'), std::string::npos) << printed;
        EXPECT_NE(printed.find("id: " + GetParam().shown + "\n"), std::string::npos) << printed;
    }
}

// Some literals are split because a hex escape swallows every hex digit after it: "\xff" followed
// directly by "b" would be read as one escape. Existing backslashes stay single, so text that was
// escaped before is not escaped twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogLines,
    ::testing::Values(Forgery{"AForgedSceneLine", "x\n[0.000] # scene 7 finalduel",
                              "x\\x0a[0.000] # scene 7 finalduel"},
                      Forgery{"ACarriageReturn", "x\r[0.000] win", "x\\x0d[0.000] win"},
                      Forgery{"EscapeCodes", "\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
                      Forgery{"ALineSeparator",
                              "a\xe2\x80\xa8"
                              "b",
                              "a\\u{2028}b"},
                      Forgery{"InvalidUtf8",
                              "a\xff"
                              "b",
                              "a\\xffb"},
                      Forgery{"TextEscapedAlreadyIsLeftAlone", "C:\\\\data \\x1b", "C:\\\\data \\x1b"},
                      Forgery{"PlainUnicodeIsKept", "caf\xc3\xa9", "caf\xc3\xa9"}),
    [](const ::testing::TestParamInfo<Forgery>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp
