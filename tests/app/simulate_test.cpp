// The balance lab through the real program: the same seeds give byte-identical result files
// whatever the number of workers, the results and plots land in the folder, and a bad tuning
// file is refused in one line with exit code 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/Simulate.h"
#include "engine/Log.h"
#include "support/run_program.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using namespace tiltyard::app;
using nlohmann::json;

namespace {
// The images expected even from a folder that holds nothing but matches.jsonl, as the merged study
// below shows. A full study is also expected to draw score_lead.png and leader_wins.png, which its
// own test adds to the list.
const char* const kPlots[] = {"win_share.png", "winner_scores.png", "knockouts_per_minute.png", "props_standing.png"};

// The stream is a temporary, so it is flushed and closed at the end of its statement. The text is
// therefore on disk before the path is handed to a program that reads it.
std::string Write(const test::TempDataDir& dir, const char* name, const std::string& text) {
    const std::string file = dir.File(name);
    std::ofstream(file) << text;
    return file;
}

// A row counts once its newline is found: empty text gives no rows, and text after the last
// newline is dropped. A blank line would reach json::parse and throw.
std::vector<json> Lines(const std::string& text) {
    std::vector<json> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(json::parse(text.substr(start, end - start)));
    return lines;
}
}  // namespace

// The --jobs value doubles as the name of the output folder, so the two runs land side by side in
// "1" and "8". Ten matches are more than eight workers can take one apiece, so the sharing out of
// work is exercised too.
TEST(Simulate, OneWorkerAndEightWorkersWriteTheSameResults) {
    test::TempDataDir dir;
    // Short matches keep the test quick; every other value stays the arena's own.
    const std::string tuning = Write(dir, "short.json", R"({"timer": 12})");
    for (const char* jobs : {"1", "8"}) {
        const auto run = test::RunProgram({"simulate", "--matches", "10", "--seed", "40", "--jobs", jobs, "--tuning", tuning, "--out",
                                           dir.File(jobs)},
                                          dir.path);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The range is inclusive: 40 + 10 - 1 = 49.
        EXPECT_NE(run.out.find("10 matches (seeds 40 to 49)"), std::string::npos) << run.out;
    }
    for (const char* file : {"matches.csv", "matches.jsonl"}) {
        const std::string one = test::ReadWhole(dir.path / "1" / file), eight = test::ReadWhole(dir.path / "8" / file);
        // Two empty files would compare equal, so the first is checked for content before the
        // comparison means anything.
        EXPECT_FALSE(one.empty()) << file;
        EXPECT_EQ(one, eight) << file << " differs between 1 and 8 workers";
    }
    const auto matches = Lines(test::ReadWhole(dir.path / "1" / "matches.jsonl"));
    ASSERT_EQ(matches.size(), 10u);
    for (std::size_t i = 0; i < matches.size(); ++i) {
        // Row i must hold seed 40 + i, so rows follow the seeds and not the order in which workers
        // happen to finish.
        EXPECT_EQ(matches[i]["seed"], 40 + i) << "sorted by seed";
        EXPECT_NEAR(matches[i]["seconds"].get<double>(), 12, 0.5) << "the tuned countdown ends the match";
    }
}

TEST(Simulate, AStudyWritesItsResultsTheSummaryAndTheFourPlots) {
    test::TempDataDir dir;
    const auto run = test::RunProgram({"simulate", "--matches", "12", "--out", dir.File("study")}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* heading : {"Wins by roster slot", "Wins by mount breed", "Winner's score", "knock-outs", "Longest streak",
                                "Does the leader at 60 s win?", "Comebacks:", "Lead changes per match", "The player's slot (0)"})
        EXPECT_NE(run.out.find(heading), std::string::npos) << heading << " in\n" << run.out;
    EXPECT_NE(run.err.find("simulate: 100 %"), std::string::npos) << "a plain progress line when not on a terminal: " << run.err;

    const std::string csv = test::ReadWhole(dir.path / "study" / "matches.csv");
    // Twelve rows and one header make 13. The count also requires the last row to end in a newline
    // and no field to contain one.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 13) << "a header and a row per match";
    // Searching backwards from position 0 can match nowhere else, so this is a "starts with" test.
    // Columns may be added after points_moved without breaking it.
    EXPECT_EQ(csv.rfind("seed,seconds,winner_slot,winner_name,winner_breed,winner_colour,winner_score,knock_outs,points_moved", 0), 0u);
    // The match-level figures are worked out again from the rider rows, so a total that drifts
    // from its parts is caught.
    for (const json& m : Lines(test::ReadWhole(dir.path / "study" / "matches.jsonl"))) {
        EXPECT_EQ(m["riders"].size(), 10u);
        // Starting best at 0 means the comparison with the winner's score presumes that score is
        // not negative.
        int best = 0, knockOuts = 0;
        for (const json& r : m["riders"]) {
            best = std::max(best, r["score"].get<int>());
            knockOuts += r["knockOuts"].get<int>();
            EXPECT_LE(r["timeAlive"].get<double>(), m["seconds"].get<double>() + 1e-6);
        }
        EXPECT_EQ(m["winner"]["score"], best);
        // The winner's slot is used as an index into riders, so this also ties the array's order
        // to the slot numbers. When scores tie, whichever top scorer is named passes.
        EXPECT_EQ(m["riders"][m["winner"]["slot"].get<std::size_t>()]["score"], best);
        EXPECT_EQ(m["knockOuts"], knockOuts);
        EXPECT_EQ(m["knockOutLog"].size(), m["knockOuts"].get<std::size_t>());
    }
    EXPECT_TRUE(json::parse(test::ReadWhole(dir.path / "study" / "metrics.json"))["leaderWins"].is_array());
    for (const char* plot : {kPlots[0], kPlots[1], kPlots[2], kPlots[3], "score_lead.png", "leader_wins.png"}) {
        const std::string png = test::ReadWhole(dir.path / "study" / plot);
        EXPECT_GT(png.size(), 1000u) << plot;
        // A PNG file opens with one non-text byte followed by the letters PNG, hence the offset of
        // 1.
        EXPECT_EQ(png.substr(1, 3), "PNG") << plot;
    }
}

// Each bad file goes through two entries, the study and the headless scene runner, and both must
// answer with the same fragment and exit code.
TEST(Simulate, BadTuningFilesAreRefusedInOneLineByTheStudyAndTheRunner) {
    struct Case {
        const char* name;
        const char* text;
        const char* says;
    };
    // The first case pairs a value that is accepted elsewhere, enemysCount 3, with an unknown one:
    // a good entry does not rescue the file, and the message must name the bad entry.
    const Case cases[] = {
        {"an unknown value", R"({"enemysCount": 3, "lanceColour": 2})", "unknown tuning value 'lanceColour'"},
        {"too many bots", R"({"enemysCount": 10})", "'enemysCount' is 10"},
        {"a count with a fraction", R"({"propCount": 2.5})", "'propCount' is 2.5"},
        {"a negative timer", R"({"enemyRespawnTimer": -1})", "'enemyRespawnTimer' is -1"},
        {"a speed as text", R"({"botSpeed": "fast"})", "'botSpeed' must be a number"},
        {"breeds half shuffled", R"({"shuffleBreeds": 0.5})", "'shuffleBreeds' is 0.5"},
        {"not an object", R"([1, 2])", "JSON object"},
        {"not JSON", R"({"timer": )", "not valid JSON"},
    };
    test::TempDataDir dir;
    for (const Case& c : cases) {
        // The same tuning.json is overwritten for each case, since opening the stream truncates
        // what the previous case left.
        const std::string file = Write(dir, "tuning.json", c.text);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"simulate", "--matches", "2", "--tuning", file},
              std::vector<std::string>{"--headless", "--scene", "2", "--frames", "1", "--tuning", file, "--data-dir", dir.path.string()}}) {
            const auto run = test::RunProgram(args, dir.path);
            EXPECT_EQ(run.exitCode, 2) << c.name << " with " << args[0];
            // The first newline must be the last character, so the output is exactly one line.
            // With empty output both sides equal npos, so it is the check for c.says below that
            // proves a message was printed.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": one line: " << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
        }
    }
    // For a file that does not exist only the exit code is pinned, not the wording.
    const auto missing = test::RunProgram({"simulate", "--matches", "2", "--tuning", dir.File("none.json")}, dir.path);
    EXPECT_EQ(missing.exitCode, 2);
}

TEST(Simulate, BadStudyOptionsNameTheProblem) {
    test::TempDataDir dir;
    // The second item is a fragment that must appear in the error output. The first case gives no
    // options at all, which shows that --matches is required.
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
        {{"simulate"}, "--matches N"},
        {{"simulate", "--matches", "0"}, "--matches"},
        {{"simulate", "--matches", "5", "--jobs", "none"}, "--jobs"},
        {{"simulate", "--matches", "5", "--colour", "red"}, "unknown option '--colour'"},
        {{"simulate", "--matches", "5", "--mode", "Moon"}, "unknown mode 'Moon'"},
    };
    for (const auto& [args, says] : cases) {
        const auto run = test::RunProgram(args, dir.path);
        EXPECT_EQ(run.exitCode, 2) << says;
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    }
}

// Every option the study takes is described in its help.
TEST(Simulate, TheHelpDescribesEveryOption) {
    const auto run = test::RunProgram({"simulate", "--help"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The search text starts with a newline and two spaces, so an option has to open its own help
    // entry; a mention inside another option's description does not count. The list is kept by
    // hand, so a new option is checked once it is added here.
    for (const char* option : {"--matches", "--seed", "--jobs", "--tuning", "--mode", "--out", "--no-plots", "--shard", "--resume", "--merge",
                               "--compare", "--detect", "--sweep", "--search", "--target", "--tolerance", "--trials", "--rate", "--help"})
        EXPECT_NE(run.out.find(std::string("\n  ") + option), std::string::npos) << option << " is not described in\n" << run.out;
}

TEST(Simulate, AStudyOfAModePlaysItsMatchesAndNamesTheMode) {
    test::TempDataDir dir;
    const auto run = test::RunProgram({"simulate", "--matches", "4", "--mode", "Last rider standing", "--no-plots", "--out", dir.File("study")}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json study = json::parse(test::ReadWhole(dir.File("study/study.json")));
    EXPECT_EQ(study["options"]["mode"], "Last rider standing");
    const auto rows = Lines(test::ReadWhole(dir.File("study/matches.jsonl")));
    ASSERT_EQ(rows.size(), 4u);
    for (const json& row : rows) {
        // Nobody comes back: at most one knock-out per rider but the last, and the match ends early.
        EXPECT_LE(row["knockOuts"].get<int>(), 9);
        EXPECT_LT(row["seconds"].get<double>(), 120);
    }
    // The arena's study names no mode, as it always has.
    const auto arena = test::RunProgram({"simulate", "--matches", "1", "--no-plots", "--out", dir.File("arena")}, dir.path);
    ASSERT_EQ(arena.exitCode, 0) << arena.err;
    // The key itself must be absent; a null or empty mode would fail.
    EXPECT_FALSE(json::parse(test::ReadWhole(dir.File("arena/study.json")))["options"].contains("mode"));
}

// The expected values use z = 1.96. For 10 wins of 100 the centre is (0.1 + 0.0192) / 1.0384 =
// 0.1148 and the half-width 0.0596, giving 0.0552 to 0.1744.
TEST(Simulate, WinShareIntervalsAreWilsonIntervals) {
    struct Case {
        long wins, matches;
        double low, high;
    };
    // No wins and nothing but wins are the edge cases: the interval keeps a width there and stops
    // at 0 or 1. For 0 of 20 the upper end is 3.84 / 23.84 = 0.1611.
    for (const Case& c : {Case{10, 100, 0.0552, 0.1744}, Case{0, 20, 0.0, 0.1611}, Case{20, 20, 0.8389, 1.0}, Case{50, 100, 0.4038, 0.5962}}) {
        double low, high;
        WinShareInterval(c.wins, c.matches, low, high);
        EXPECT_NEAR(low, c.low, 5e-4) << c.wins << " of " << c.matches;
        EXPECT_NEAR(high, c.high, 5e-4) << c.wins << " of " << c.matches;
    }
}

TEST(Simulate, NamesWithCommasOrQuotesStayOneCsvField) {
    // The name holds both characters that need care in CSV. The field must be wrapped in quotes
    // with its inner quotes doubled, and the commas on either side of the expected text show where
    // it begins and ends.
    json match = {{"seed", 1},         {"seconds", 1.0}, {"winner", {{"slot", 0}, {"name", "Ann, \"the\" Bold"}, {"score", 3}}},
                  {"knockOuts", 0},    {"pointsMoved", 0}, {"propsAtStart", 0}, {"propsLeft", 0},
                  {"longestStreak", {{"length", 0}, {"slot", -1}}}, {"riders", json::array()}};
    const std::string csv = ResultsCsv({match});
    EXPECT_NE(csv.find(",\"Ann, \"\"the\"\" Bold\","), std::string::npos) << csv;
}

// A designer plays what was simulated: the window takes the same file.
TEST(Simulate, TheWindowPlaysTheTunedArena) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    test::TempDataDir dir;
    const std::string tuning = Write(dir, "three.json", R"({"enemysCount": 3})");
    const auto run = test::RunProgram({"--scene", "2", "--screen", "270x480", "--frames", "30", "--tuning", tuning, "--record",
                                       dir.File("tuned.json"), "--data-dir", dir.path.string()},
                                      dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json replay = json::parse(test::ReadWhole(dir.path / "tuned.json"));
    // Equality with a one-entry object means the replay records just the overrides from the file,
    // with no defaults filled in.
    EXPECT_EQ(replay["tuning"], json({{"enemysCount", 3}}));
    // Three bots and the player make four riders.
    EXPECT_EQ(replay["outcome"]["riders"].size(), 4u);
}

// A study split by seed ranges, as machines would share it: the parts' files put together are
// the whole study's, and the plotting script draws them.
TEST(Simulate, SeedRangesSplitAStudyAndTheirResultsMergeByConcatenation) {
    test::TempDataDir dir;
    const std::string tuning = Write(dir, "short.json", R"({"timer": 6, "enemysCount": 5})");
    // The whole study covers seeds 1 to 6, the parts 1 to 3 and 4 to 6. The ranges must meet
    // without gap or overlap and be joined in seed order, or the concatenated rows would not
    // match.
    for (const auto& [seed, matches, out] : {std::tuple{"1", "6", "whole"}, {"1", "3", "first"}, {"4", "3", "second"}}) {
        const auto run = test::RunProgram({"simulate", "--matches", matches, "--seed", seed, "--tuning", tuning, "--out", dir.File(out)}, dir.path);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const auto part = [&](const char* out, const char* file) { return test::ReadWhole(dir.path / out / file); };
    EXPECT_EQ(part("first", "matches.jsonl") + part("second", "matches.jsonl"), part("whole", "matches.jsonl"));
    const std::string second = part("second", "matches.csv");
    // Everything up to and including the second part's first newline is its header; the first part
    // keeps its own.
    EXPECT_EQ(part("first", "matches.csv") + second.substr(second.find('\n') + 1), part("whole", "matches.csv"))
        << "the CSV parts join once the second header is dropped";

    std::filesystem::create_directories(dir.path / "merged");
    // The merged folder gets the rows and nothing else, so the script has to draw from
    // matches.jsonl without a study.json or metrics.json.
    std::ofstream(dir.path / "merged" / "matches.jsonl") << part("first", "matches.jsonl") << part("second", "matches.jsonl");
    // The script is found relative to this source file's compiled-in path, so the source tree must
    // still be there when the test runs.
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "../../scripts/balance_plots.py").string();
    const auto plotted = test::RunCommand("/usr/bin/python3", {script, dir.File("merged")});
    ASSERT_EQ(plotted.exitCode, 0) << plotted.err;
    for (const char* plot : kPlots) EXPECT_TRUE(std::filesystem::exists(dir.path / "merged" / plot)) << plot;
}

// The per-rider figures agree with the match's own list of knock-outs: a streak is the run of
// knock-outs a rider makes between being knocked out, and a knocked-out rider is down until its
// replacement rides in (the respawn timer, 2 s).
TEST(Simulate, EachRidersFiguresAgreeWithTheMatchsKnockOuts) {
    test::TempDataDir dir;
    const std::string tuning = Write(dir, "short.json", R"({"timer": 20})");
    const json match = PlayMatch(7, tuning, dir.path.string());
    // This match is played inside the test process instead of a started program, so the log's
    // quiet flag is put to false for whatever runs next.
    Log().quiet = false;
    ASSERT_TRUE(match.is_object());
    EXPECT_EQ(match["seed"], 7);
    const std::size_t riders = match["riders"].size();
    std::vector<int> made(riders), suffered(riders), streak(riders), longest(riders);
    int points = 0;
    // An entry is read as striker slot at 1, struck slot at 2 and points at 3. The streaks rely on
    // the log being in time order: a rider that strikes twice, is struck, then strikes once has
    // made 3 with a longest streak of 2.
    for (const json& k : match["knockOutLog"]) {
        const auto striker = k[1].get<std::size_t>(), struck = k[2].get<std::size_t>();
        ++made[striker];
        longest[striker] = std::max(longest[striker], ++streak[striker]);
        ++suffered[struck];
        // Only the running streak ends here; longest keeps the best run so far.
        streak[struck] = 0;
        points += k[3].get<int>();
    }
    // With no knock-outs the comparisons below would hold trivially, as zero against zero.
    ASSERT_GT(match["knockOutLog"].size(), 0u);
    EXPECT_EQ(match["pointsMoved"], points);
    const double seconds = match["seconds"].get<double>();
    for (std::size_t i = 0; i < riders; ++i) {
        const json& r = match["riders"][i];
        EXPECT_EQ(r["knockOuts"], made[i]) << "slot " << i;
        EXPECT_EQ(r["knockedOut"], suffered[i]) << "slot " << i;
        EXPECT_EQ(r["longestStreak"], longest[i]) << "slot " << i;
        // Time down is what is left of the match after timeAlive. The upper bound allows 0.1 s of
        // slack per knock-out; the lower one leaves out one knock-out, because the match may end
        // before the last replacement arrives. Three knock-outs must give between 4.0 and 6.3 s.
        const double down = seconds - r["timeAlive"].get<double>();
        EXPECT_LE(down, 2.1 * suffered[i] + 1e-6) << "slot " << i;
        EXPECT_GE(down, suffered[i] > 0 ? 2.0 * (suffered[i] - 1) : 0.0) << "slot " << i;
    }
    const auto& props = match["propsStanding"];
    EXPECT_EQ(props.size(), 5u) << "a count every 5 s of a 20 s match: 0, 5, 10, 15, 20";
    for (std::size_t i = 1; i < props.size(); ++i) EXPECT_LE(props[i], props[i - 1]) << "smashed props stay down";
    EXPECT_GE(props.back().get<int>(), match["propsLeft"].get<int>());
}

// A breed is its mount's feather colour alone: dealing the breeds to other slots moves no score,
// knock-out or winner, only the breed each row names.
TEST(Simulate, DealtBreedsChangeTheBreedsAndNothingElse) {
    test::TempDataDir dir;
    const std::string kept = Write(dir, "kept.json", R"({"timer": 20})");
    const std::string dealt = Write(dir, "dealt.json", R"({"timer": 20, "shuffleBreeds": 1})");
    std::string summary;
    for (const auto& [tuning, out] : {std::pair{kept, "kept"}, std::pair{dealt, "dealt"}}) {
        const auto run = test::RunProgram({"simulate", "--matches", "6", "--seed", "11", "--tuning", tuning, "--no-plots", "--out", dir.File(out)},
                                          dir.path);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Overwritten on each pass, so after the loop it holds the dealt run's output; the check
        // for "mixed" depends on that run coming last.
        summary = run.out;
    }
    EXPECT_NE(summary.find("mixed"), std::string::npos) << "a slot rides no one breed:\n" << summary;
    const auto before = Lines(test::ReadWhole(dir.path / "kept" / "matches.jsonl"));
    const auto dealtRows = Lines(test::ReadWhole(dir.path / "dealt" / "matches.jsonl"));
    // This copy has its breeds overwritten below so that whole rows can be compared, while
    // dealtRows keeps what the program wrote.
    auto after = dealtRows;
    ASSERT_EQ(before.size(), 6u);
    ASSERT_EQ(after.size(), before.size());
    std::set<std::string> breedsOfSlot[10];
    for (std::size_t m = 0; m < before.size(); ++m) {
        // Multisets, because riders may share a breed: plain sets would miss a change in how many
        // ride it.
        std::multiset<std::string> had, got;
        auto& riders = after[m]["riders"];
        ASSERT_EQ(riders.size(), before[m]["riders"].size());
        for (std::size_t i = 0; i < riders.size(); ++i) {
            had.insert(before[m]["riders"][i]["breed"].get<std::string>());
            got.insert(riders[i]["breed"].get<std::string>());
            breedsOfSlot[i].insert(riders[i]["breed"].get<std::string>());
            riders[i]["breed"] = before[m]["riders"][i]["breed"];
        }
        EXPECT_EQ(got, had) << "the same breeds, dealt to other slots";
        const std::size_t winner = after[m]["winner"]["slot"].get<std::size_t>();
        // The winner is looked up in dealtRows because the breeds in after were already replaced
        // by the loop above.
        EXPECT_EQ(after[m]["winner"]["breed"], dealtRows[m]["riders"][winner]["breed"]) << "the winner's breed is the one its slot rode";
        after[m]["winner"]["breed"] = before[m]["winner"]["breed"];
        // With the breeds put back, any other difference in the row shows up, including fields
        // this test does not name.
        EXPECT_EQ(after[m], before[m]) << "seed " << before[m]["seed"] << ": only the breeds may differ";
    }
    EXPECT_EQ(breedsOfSlot[0].size(), 1u) << "the player's slot keeps the player's breed";
    std::size_t moved = 0;
    // Slot 0 is left out, and a slot that rode two or more breeds adds one. Five of the nine bot
    // slots are enough, since a deal may hand a slot the same breed again.
    for (std::size_t i = 1; i < 10; ++i) moved += breedsOfSlot[i].size() > 1;
    EXPECT_GE(moved, 5u) << "most bot slots rode more than one breed over six seeds";
}
