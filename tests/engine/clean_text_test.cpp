/*
 * Feeds plain, control-laden, malformed and overlong strings through one table and checks both the
 * cleaned text and that it stays within the length given.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/CleanText.h"

namespace tiltyard {
namespace {

struct CleanCase {
    // A std::string, not a char pointer, so the case with a NUL byte inside keeps its 12 bytes.
    std::string in;
    std::size_t maxLength;
    std::string out;
};

TEST(CleanText, KeepsTextOnOneSafeLineCutAtALength) {
    const CleanCase cases[] = {
        {"Sir Lancelot", 200, "Sir Lancelot"},
        {"two\nlines\r", 200, "two?lines?"},
        {"\x1b[31mred\x1b[0m", 200, "?[31mred?[0m"},
        {std::string("nul\0tab\tdel\x7f", 12), 200, "nul?tab?del?"},
        {"\xc2\x9b" "2J", 200, "?2J"},                  // C1 control sequence introducer
        {"caf\xc3\xa9 \xe2\x80\xa8 x", 200, "caf\xc3\xa9 ? x"},  // keeps é, not the line separator
        {"bad \xff\xc3 \xe0\x80\x80", 200, "bad ?? ???"},   // stray, cut and overlong bytes
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghijk", 10, "abcdefg..."},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 10, "\xc3\xa9\xc3\xa9\xc3\xa9..."},  // never cuts inside é
        {"abcdef", 2, ".."},
        {"", 5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanForDisplay(c.in, c.maxLength), c.out) << c.in;
        // The limit counts bytes, dots included: six é are 12 bytes, so with 10 allowed, three of
        // them (6 bytes) and three dots give 9.
        EXPECT_LE(CleanForDisplay(c.in, c.maxLength).size(), c.maxLength);
    }
}

}  // namespace
}  // namespace tiltyard
