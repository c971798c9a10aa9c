// A study's folder as a hostile or unlucky user hands it to --merge or --resume: a field of the
// wrong type or out of range in study.json, study.partial.json or a row, a row nested deep, seeds
// that cannot be counted. Each is one clean line and exit code 2, never an abort, and nothing
// in the folder is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_program.h"
#include "support/scratch_dir.h"

using tiltyard::test::ProgramRun;
using tiltyard::test::ReadWhole;

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// The prefix tells this file's folders from those of other tests built on the same ScratchDir.
struct Scratch : tiltyard::test::ScratchDir {
    Scratch() : ScratchDir("tiltyard-studyfiles-") {}
};

// Callers pass flags alone, as the subcommand is put in front here. The list is taken by value, so
// the insert leaves the caller's own untouched.
ProgramRun Simulate(std::vector<std::string> args) {
    args.insert(args.begin(), "simulate");
    return tiltyard::test::RunProgram(args);
}

// A newline is allowed, since a message may end with one; a tab, a carriage return or an escape
// counts as a control character. The cast matters where char is signed: a UTF-8 byte such as 0xC3
// would be negative there, so below 0x20, and be taken for one.
bool HasControlCharacters(const std::string& text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return true;
    return false;
}

// The file's JSON with the value at `pointer` replaced (a row file: its first row).
void Edit(const fs::path& file, const std::string& pointer, const json& value, bool firstRow = false) {
    // With firstRow the file holds one JSON document per line, so the first line alone is parsed
    // and the others go back byte for byte. It needs a newline after that first row: without one,
    // find gives npos, npos + 1 wraps to 0, and rest would be the whole text.
    std::string text = ReadWhole(file), rest;
    if (firstRow) {
        rest = text.substr(text.find('\n') + 1);
        text = text.substr(0, text.find('\n'));
    }
    json doc = json::parse(text);
    // Indexing by pointer puts in a member the object lacks, so a case can also set a key the file
    // did not have.
    doc[json::json_pointer(pointer)] = value;
    // The file was read in full above, so opening it for writing may empty it. The stream is a
    // temporary that closes at the end of this statement, so the program run next sees the
    // finished file.
    std::ofstream(file, std::ios::binary) << doc.dump() << (firstRow ? "\n" + rest : "\n");
}
}  // namespace

// One good study of two matches is played once. Each case then copies it, spoils one value in the
// copy, and runs a merge or a resume on that copy.
TEST(StudyFiles, AMergeOrResumeOfAHostileFolderIsOneLineAndExitCodeTwo) {
    Scratch dir;
    dir.Write("short.json", R"({"timer": 4, "enemysCount": 3})");
    const ProgramRun made = Simulate({"--matches", "2", "--tuning", dir / "short.json", "--no-plots", "--jobs", "2", "--out", dir / "study"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Seeds 0 to 2^64 - 1 are 2^64 seeds, one more than 64 bits can hold: last - first + 1 wraps
    // to 0.
    const std::uint64_t kAll = ~std::uint64_t{0};
    // This is well-formed JSON, 100000 lists inside one another. A reader that calls itself once
    // per level would need that many stack frames.
    const std::string deep = "{\"seed\": 1, \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        const char* what;
        // Names are those of a finished study; the loop below maps them to the unfinished study's
        // names for a resume.
        const char* file;  // study.json, or matches.jsonl for a row
        std::string pointer;
        json value;
        // A piece of text the error output must contain, so that a refusal for some other reason
        // does not pass.
        const char* said;
    };
    // A spoiled field of study.json must be named in the message. A spoiled row is reported by the
    // count of seeds instead, whichever of its fields is wrong.
    const std::vector<Case> cases = {
        {"complete as a text", "study.json", "/complete", "yes", "complete"},
        {"the schema version as a text", "study.json", "/schemaVersion", "1", "schemaVersion"},
        {"the schema version as a fraction", "study.json", "/schemaVersion", 1.5, "schemaVersion"},
        {"the build as a number", "study.json", "/buildId", 5, "buildId"},
        {"the start as a number", "study.json", "/startedAt", 5, "startedAt"},
        {"the options as a text", "study.json", "/options", "x", "options"},
        {"the jobs as a text", "study.json", "/options/jobs", "x", "options.jobs"},
        {"the shard as a number", "study.json", "/shard", 5, "shard"},
        {"every seed there is", "study.json", "/seeds", json{{"first", 0}, {"last", kAll}}, "seeds"},
        {"the winner's slot as a text", "matches.jsonl", "/winner/slot", "x", "rows for the 2 seeds"},
        {"the winner's score as a list", "matches.jsonl", "/winner/score", json::array(), "rows for the 2 seeds"},
        {"the riders as a text", "matches.jsonl", "/riders", "x", "rows for the 2 seeds"},
        {"a rider's slot as a text", "matches.jsonl", "/riders/0/slot", "x", "rows for the 2 seeds"},
        {"the streak's length as a text", "matches.jsonl", "/longestStreak/length", "x", "rows for the 2 seeds"},
        {"a row's schema version as a text", "matches.jsonl", "/schemaVersion", "x", "rows for the 2 seeds"},
    };
    // Fifteen cases run twice, first as a merge and then as a resume. Six of the resumes have a
    // spoiled row and are expected to succeed.
    for (const bool resume : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(resume ? "resume, " : "merge, ") + c.what);
            const fs::path part = dir.path / "part";
            // Both folders go first: the copy would fail on files already there, and a "merged"
            // left by an earlier case would spoil the check that none was written.
            fs::remove_all(part);
            fs::remove_all(dir.path / "merged");
            fs::copy(dir.path / "study", part, fs::copy_options::recursive);
            const std::string rows = resume ? "matches.partial.1.jsonl" : "matches.jsonl";
            const std::string study = resume ? "study.partial.json" : "study.json";
            // A resume needs an unfinished study, so the finished copy is renamed into one and
            // marked incomplete. This comes before the case's own edit, so that the case that puts
            // a text in "complete" is not overwritten.
            if (resume) {
                fs::rename(part / "study.json", part / study);
                fs::rename(part / "matches.jsonl", part / rows);
                Edit(part / study, "/complete", false);
            }
            // The std::string makes this a comparison of text; two const char* would compare
            // addresses.
            const bool row = std::string(c.file) == "matches.jsonl";
            Edit(part / (row ? rows : study), c.pointer, c.value, row);
            // For a resume the range goes under "/study" too, so that neither key is left with a
            // range that can be counted.
            if (resume && std::string(c.file) == "study.json" && c.pointer == "/seeds") Edit(part / study, "/study", c.value);
            // Read after the edit: the refused run must leave the spoiled rows as they are, not
            // bring the good ones back.
            const std::string before = ReadWhole(part / rows);
            const ProgramRun run = resume ? Simulate({"--resume", part.string(), "--no-plots", "--jobs", "1"})
                                          : Simulate({"--merge", part.string(), "--out", dir / "merged", "--no-plots"});
            // A resume replays a row it cannot read; the rest are refused.
            if (resume && row) {
                // The checks below are for refused runs. A resume that goes through may write
                // rows, so their bytes are not compared.
                EXPECT_EQ(run.exitCode, 0) << run.err;
                continue;
            }
            EXPECT_EQ(run.exitCode, 2) << run.err;
            EXPECT_TRUE(tiltyard::test::OneLine(run.err)) << run.err;
            EXPECT_FALSE(HasControlCharacters(run.err));
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            EXPECT_EQ(ReadWhole(part / rows), before) << "the rows stay as they were";
            // This tells something for a merge alone, as a resume is not given that folder.
            EXPECT_FALSE(fs::exists(dir.path / "merged" / "matches.jsonl"));
        }
    }

    // A row nested deep is passed over without recursing into it.
    fs::remove_all(dir.path / "part");
    // A fresh copy again, as the last case left a spoiled one behind.
    fs::copy(dir.path / "study", dir.path / "part", fs::copy_options::recursive);
    std::ofstream(dir.path / "part/matches.jsonl", std::ios::app) << deep << "\n";
    const ProgramRun merged = Simulate({"--merge", dir / "part", "--out", dir / "deep", "--no-plots"});
    EXPECT_EQ(merged.exitCode, 0) << merged.err;
    // Still the two matches played: the row added at the end is not counted.
    EXPECT_EQ(json::parse(ReadWhole(dir.path / "deep/study.json"))["matches"], 2);
}

// Both shards get the same invented build, so they agree with each other but not with the program
// that merges them. The merged study must keep the parts' build and put the merging program's own
// under mergedBy.
TEST(StudyFiles, AMergeKeepsThePartsBuildAndSaysWhichBuildMergedThem) {
    Scratch dir;
    dir.Write("short.json", R"({"timer": 4, "enemysCount": 3})");
    for (const char* shard : {"1/2", "2/2"}) {
        // The shard's first character names its folder: "1/2" goes to s1 and "2/2" to s2.
        const std::string out = dir / (std::string("s") + shard[0]);
        ASSERT_EQ(Simulate({"--matches", "2", "--shard", shard, "--tuning", dir / "short.json", "--no-plots", "--out", out}).exitCode, 0);
        // As another build of the same source would have played them.
        Edit(out + "/study.json", "/buildId", "0123456789ab/feedfeedfeedfeed");
    }
    const ProgramRun run = Simulate({"--merge", dir / "s1", dir / "s2", "--out", dir / "merged", "--no-plots"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json study = json::parse(ReadWhole(dir.path / "merged/study.json"));
    EXPECT_EQ(study["buildId"], "0123456789ab/feedfeedfeedfeed");
    EXPECT_TRUE(study["mergedBy"]["buildId"].is_string());
    EXPECT_NE(study["mergedBy"]["buildId"], study["buildId"]);
    // Now s2 alone changes, so the two parts disagree and the merge must refuse them.
    Edit(dir / "s2/study.json", "/buildId", "ba9876543210/feedfeedfeedfeed");
    const ProgramRun mixed = Simulate({"--merge", dir / "s1", dir / "s2", "--out", dir / "mixed", "--no-plots"});
    EXPECT_EQ(mixed.exitCode, 2);
    EXPECT_NE(mixed.err.find("another build"), std::string::npos) << mixed.err;
}

// One shard is played by the built program and the other by a stripped copy. The merge must go by
// buildId, which they share, and not by programHash, which differs.
TEST(StudyFiles, AnInstalledCopyOfTheBuildNamesTheSameBuildSoItsShardsMerge) {
    Scratch dir;
    const fs::path installed = dir.path / "bin/tiltyard";
    // copy_file does not make folders, so "bin" has to be there first.
    fs::create_directories(installed.parent_path());
    fs::copy_file(TILTYARD_PROGRAM, installed);
    // An install strips the program: its bytes differ, its source does not.
    if (tiltyard::test::RunCommand("/usr/bin/strip", {installed.string()}).exitCode != 0) GTEST_SKIP() << "no strip";
    const ProgramRun here = Simulate({"--matches", "4", "--shard", "1/2", "--no-plots", "--out", dir / "s1"});
    // Simulate runs the built program, so the copy is started by its path and the subcommand is
    // written out.
    const ProgramRun there =
        tiltyard::test::RunCommand(installed.string(), {"simulate", "--matches", "4", "--shard", "2/2", "--no-plots", "--out", dir / "s2"});
    ASSERT_EQ(here.exitCode, 0) << here.err;
    ASSERT_EQ(there.exitCode, 0) << there.err;
    const json a = json::parse(ReadWhole(dir.path / "s1/study.json")), b = json::parse(ReadWhole(dir.path / "s2/study.json"));
    EXPECT_EQ(a["buildId"], b["buildId"]);
    // Without this difference the merge below would show nothing about stripped copies.
    EXPECT_NE(a["programHash"], b["programHash"]) << "the programs' files differ";
    const ProgramRun merged = Simulate({"--merge", dir / "s1", dir / "s2", "--out", dir / "merged", "--no-plots"});
    EXPECT_EQ(merged.exitCode, 0) << merged.err;
}
