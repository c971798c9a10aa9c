/*
 * Checks the JSON readers against input that is too big, too deep, of the wrong kind or out of
 * range. File reading, parsing, number checks and field access are tested apart. A refusal shows
 * in the return value, and where an error string is passed it says what was wrong.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/JsonFile.h"

using namespace tiltyard;

namespace {
// The process id keeps runs at the same time from sharing files.
std::string Scratch(const char* name) {
    return (std::filesystem::temp_directory_path() / ("tiltyard-json-" + std::to_string(::getpid()) + "-" + name)).string();
}
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
}  // namespace

TEST(JsonFile, RefusesWhatIsNotASmallRegularFileWithoutBlocking) {
    const std::string big = Scratch("big"), fifo = Scratch("fifo"), folder = Scratch("dir"), ok = Scratch("ok");
    Write(big, std::string(2000, ' '));
    Write(ok, "{\"a\": 1}");
    ::mkfifo(fifo.c_str(), 0600);  // no writer: reading it must not hang
    std::filesystem::create_directories(folder);
    struct Case { std::string path; const char* why; };
    // /dev/zero has no end and the pipe has no writer, so both have to be refused by their kind
    // rather than by reading them to the limit.
    for (const Case& c : {Case{big, "larger than 1000 bytes"}, Case{fifo, "not a regular file"}, Case{folder, "it is a folder"},
                          Case{Scratch("missing"), "No such file"}, Case{"/dev/zero", "not a regular file"}}) {
        std::string error;
        EXPECT_FALSE(ReadJsonFile(c.path, {1000, 8}, &error)) << c.path;
        EXPECT_NE(error.find(c.path + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    std::string error;
    const auto j = ReadJsonFile(ok, {1000, 8}, &error);
    ASSERT_TRUE(j) << error;
    EXPECT_EQ((*j)["a"], 1);
    for (const auto& p : {big, fifo, folder, ok}) std::filesystem::remove_all(p);
}

TEST(JsonFile, DeepNestingIsRefusedBeforeParsingAndStringsDoNotCount) {
    std::string error;
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(ParseBoundedJson(deep, 64, &error));
    EXPECT_NE(error.find("nested deeper than 64"), std::string::npos);
    // The object alone counts here, a depth of 1 with 2 allowed. The escaped quote must not end
    // the string early, or the brackets after it would count.
    EXPECT_TRUE(ParseBoundedJson("{\"k\": \"[[[[[[[[[[\\\"[[[[[[\"}", 2, &error));
    EXPECT_TRUE(ParseBoundedJson("[[1]]", 2, &error));
    EXPECT_FALSE(ParseBoundedJson("[[[1]]]", 2, &error));
    EXPECT_FALSE(ParseBoundedJson("{\"a\": ", 8, &error));
    EXPECT_EQ(error, "not valid JSON");
}

TEST(JsonFile, WholeNumbersAreCheckedBeforeAnyCast) {
    struct Case { const char* text; std::optional<long long> want; };
    // The range asked for is 0 to 1000. 600.0 is whole and passes; 1e300 fits no integer type, so
    // casting it would be undefined; 18446744073709551615 is 2^64 - 1, past what long long holds.
    for (const Case& c : {Case{"5", 5}, Case{"-1", std::nullopt}, Case{"1.5", std::nullopt}, Case{"1e300", std::nullopt},
                          Case{"600.0", 600}, Case{"\"7\"", std::nullopt}, Case{"18446744073709551615", std::nullopt},
                          Case{"1000", 1000}, Case{"1001", std::nullopt}, Case{"true", std::nullopt}}) {
        EXPECT_EQ(JsonWholeNumber(nlohmann::json::parse(c.text), 0, 1000), c.want) << c.text;
    }
}

TEST(JsonFile, FieldsNameTheFieldAndLeaveTheDefaultWhenMissing) {
    const auto j = nlohmann::json::parse(R"({"n": 2.7, "s": 5, "seed": -1, "big": 18446744073709551615, "f": 1e39, "b": 1})");
    std::string error;
    const JsonField field{j, &error};
    int n = 3;
    EXPECT_FALSE(field.Int("n", 0, 10, n));
    // A refused field leaves the variable as it was: 2.7 is not cut to 2, and n keeps its 3.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(error.rfind("n: needs a whole number", 0), 0u) << error;
    std::string s = "x";
    EXPECT_FALSE(field.String("s", 10, s));
    EXPECT_EQ(error.rfind("s: needs a text", 0), 0u);
    std::uint64_t seed = 0;
    EXPECT_FALSE(field.Unsigned("seed", seed));
    EXPECT_TRUE(field.Unsigned("big", seed));
    EXPECT_EQ(seed, 18446744073709551615ull);
    float f = 0;
    EXPECT_FALSE(field.Float("f", -1e30, 1e30, f));
    bool b = false;
    EXPECT_FALSE(field.Bool("b", b));
    int missing = 9;
    EXPECT_TRUE(field.Int("absent", 0, 10, missing));
    EXPECT_EQ(missing, 9);
    // The last argument makes the field required, so the same absence that passed above is now an
    // error.
    EXPECT_FALSE(field.Int("absent", 0, 10, missing, true));
    EXPECT_EQ(error, "absent: missing");
}
