/*
 * Checks the filter that drops lines with basic Cyrillic letters, first on plain text and then
 * through its two users: a behaviour in a scene and a command that reads a file. Both leave their
 * result as a JSON string array in the data folder, which the fixture reads back. The command also
 * has to return 1 and create no output when its input is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CleanNames.h"
#include "engine/Files.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "hud/CleanList.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;

namespace {
using Lines = std::vector<std::string>;

// The range runs from U+0410 to U+044F. The letters just outside it share their first UTF-8 byte
// with letters inside, so looking at that byte alone would drop too much. Literals are split after
// \x96 because a hex escape would otherwise take in the "a" that follows.
TEST(CleanList, KeepsLinesWithoutBasicCyrillicLetters) {
    const struct {
        const char* name;
        std::string text;
        Lines kept;
    } cases[] = {
        {"the four-line case", "Anna\n\nIv\xD0\x96" "an\nBob", {"Anna", "", "Bob"}},
        {"CR LF and lone CR breaks", "Anna\r\n\r\nBob\rCid", {"Anna", "", "Bob", "Cid"}},
        {"range ends dropped", "\xD0\x90\n\xD1\x8F\nok", {"ok"}},
        {"just outside the range kept", "\xD0\x81\n\xD1\x91\n\xD0\x8F\n\xD1\x90", {"\xD0\x81", "\xD1\x91", "\xD0\x8F", "\xD1\x90"}},
        {"a final break ends the last line", "Anna\nBob\n", {"Anna", "Bob"}},
        {"an empty last line before the final break stays", "Anna\n\n", {"Anna", ""}},
        {"nothing at all", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanList::KeptLines(c.text), c.kept) << c.name;
}

class CleanListFile : public ::testing::Test {
protected:
    // A missing file fails the check without being read, as the second half of the condition is
    // then skipped.
    Lines Written() const {
        const auto text = ReadTextFile(data.File(CleanList::kOutputName));
        Lines out;
        std::string error;
        EXPECT_TRUE(text && ParseStringArray(*text, out, error)) << error;
        return out;
    }
    test::TempDataDir data;
};

TEST_F(CleanListFile, BehaviourWritesTheKeptLinesOverAnEarlierFile) {
    ASSERT_TRUE(WriteTextFileAtomic(data.File(CleanList::kOutputName), "[\"old\"]"));
    Runtime runtime;
    runtime.RegisterScene(0, "Tool", [](Scene& s) {
        s.CreateObject("CleanList").AddComponent<CleanList>().SetNamesAsset("Anna\n\nIv\xD0\x96" "an\nBob");
    });
    runtime.LoadSceneNow(0);
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(Written(), (Lines{"Anna", "", "Bob"}));
}

TEST_F(CleanListFile, CommandReadsTheFileAndWritesOnlyIntoTheDataFolder) {
    const std::string input = data.File("names.txt");
    ASSERT_TRUE(WriteTextFileAtomic(input, "Anna\r\n\xD0\xAF" "kov\r\nBob\r\n"));
    EXPECT_EQ(app::RunCleanNames(input), 0);
    EXPECT_EQ(Written(), (Lines{"Anna", "Bob"}));
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(data.path)) files.push_back(e.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Lines{CleanList::kOutputName, "names.txt"})) << "no stray or temporary files";
}

TEST_F(CleanListFile, CommandReportsAMissingFileAndWritesNothing) {
    EXPECT_EQ(app::RunCleanNames(data.File("absent.txt")), 1);
    EXPECT_FALSE(std::filesystem::exists(data.File(CleanList::kOutputName)));
}

}  // namespace
