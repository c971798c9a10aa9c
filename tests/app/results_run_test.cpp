// The player's results and records through the real program: short matches (an 8-second
// countdown) on one data folder, as launches of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/run_program.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {
// With seed 1 the player steers at a bot and strikes it, then rides through props.
constexpr const char* kScoringRide = R"([
  {"t":1.0,"pointer":"down","x":540,"y":600},{"t":1.0,"joystick":[0.91,0.41]},
  {"t":2.0,"joystick":null},{"t":2.0,"pointer":"up","x":540,"y":600},
  {"t":3.0,"pointer":"down","x":540,"y":600},{"t":3.0,"joystick":[-0.7,0.7]},
  {"t":7.5,"joystick":null},{"t":7.5,"pointer":"up","x":540,"y":600}])";

struct Launch {
    test::ProgramRun run;
    json report;
};

class ResultsRun : public ::testing::Test {
protected:
    test::TempDataDir dir;
    std::string Write(const char* name, const std::string& text) {
        const std::string file = dir.File(name);
        std::ofstream(file) << text;
        return file;
    }
    Launch Play(std::vector<std::string> args, const std::string& data) {
        const std::string report = dir.File("report.json");
        std::vector<std::string> all = {"--headless", "--data-dir", data, "--seconds", "9", "--tuning",
                                        Write("tuning.json", R"({"timer": 8})"), "--report", report, "--summary"};
        all.insert(all.end(), args.begin(), args.end());
        Launch l;
        l.run = test::RunProgram(all);
        l.report = json::parse(test::ReadWhole(report), nullptr, false);
        return l;
    }
    Launch Match(bool scoring) {
        std::vector<std::string> args = {"--scene", "2", "--seed", "1"};
        if (scoring) args.insert(args.end(), {"--input", Write("ride.json", kScoringRide)});
        return Play(args, (dir.path / "data").string());
    }
};

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
}  // namespace

TEST_F(ResultsRun, ThePanelShowsThePlacePointsAndKnockOutsTheMatchGave) {
    const Launch l = Match(true);
    ASSERT_EQ(l.run.exitCode, 0) << l.run.err;
    const json& results = l.report["results"];
    ASSERT_TRUE(results["finished"]);
    // The player's row on the final leaderboard and the knock-outs the account lists.
    const json& board = l.report["leaderboard"];
    int rank = 0, points = -1;
    for (std::size_t i = 0; i < board.size(); ++i)
        if (board[i].get<std::string>().rfind("Player : ", 0) == 0) {
            rank = static_cast<int>(i) + 1;
            points = std::stoi(board[i].get<std::string>().substr(9));
        }
    const int knockOuts = Count(l.run.out, "Player (you) knocked out");
    ASSERT_GT(rank, 0);
    ASSERT_GT(points, 0) << "the ride scores";
    ASSERT_GT(knockOuts, 0) << "the strike lands";
    EXPECT_EQ(results["rank"], rank);
    EXPECT_EQ(results["points"], points);
    EXPECT_EQ(results["knockOuts"], knockOuts);
    const std::string ordinal[] = {"", "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"};
    const json& panel = results["panel"];
    EXPECT_EQ(panel[0], "You: " + ordinal[rank] + " of 10");
    EXPECT_EQ(panel[1], std::to_string(points) + " points, " + std::to_string(knockOuts) + (knockOuts == 1 ? " knock-out" : " knock-outs"));
    EXPECT_NE(l.run.out.find("You: " + ordinal[rank] + " of 10 with " + std::to_string(points) + " points"), std::string::npos)
        << "--summary prints the player's line";
}

TEST_F(ResultsRun, RecordsAddUpAcrossThreeLaunchesAndABetterScoreIsANewBest) {
    const Launch first = Match(false), second = Match(true), third = Match(false);
    for (const Launch* l : {&first, &second, &third}) ASSERT_EQ(l->run.exitCode, 0) << l->run.err;
    EXPECT_EQ(first.report["records"]["matches"], 1);
    EXPECT_EQ(second.report["records"]["matches"], 2);
    const json& second_ = second.report["results"];
    EXPECT_EQ(second_["newBests"].front(), "score");
    EXPECT_EQ(second_["panel"][5].get<std::string>().rfind("New best score", 0), 0u) << second_["panel"][5];
    EXPECT_TRUE(third.report["results"]["newBests"].empty()) << "nothing beaten the third time";

    const json& records = third.report["records"];
    EXPECT_EQ(records["matches"], 3);
    int knockOuts = 0, best = 0, topThree = 0;
    double played = 0;
    for (const Launch* l : {&first, &second, &third}) {
        const json& r = l->report["results"];
        knockOuts += r["knockOuts"].get<int>();
        best = std::max(best, r["points"].get<int>());
        topThree += r["rank"].get<int>() <= 3;
        played += l->report["time"].get<double>() > 8 ? 8 : 0;
    }
    EXPECT_EQ(records["knockOuts"], knockOuts);
    EXPECT_EQ(records["bestScore"], best);
    EXPECT_EQ(records["topThree"], topThree);
    EXPECT_NEAR(records["playTime"].get<double>(), played, 0.5);
}

TEST_F(ResultsRun, ADamagedOrHostileRecordsFileIsSetAsideAndTheGameStarts) {
    const std::pair<const char*, std::string> cases[] = {
        {"wrong types", R"({"matches": "many", "bestScore": [1]})"},
        {"huge", "{\"x\": \"" + std::string(300 * 1024, 'x') + "\"}"},
        {"deep", std::string(50000, '[') + std::string(50000, ']')},
        {"not JSON", "\x01\x02 records?"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        const fs::path data = dir.path / what;
        fs::create_directories(data);
        std::ofstream(data / "records.json", std::ios::binary) << text;
        const Launch l = Play({"--scene", "2"}, data.string());
        ASSERT_EQ(l.run.exitCode, 0) << l.run.err;
        int lines = 0;
        for (const json& line : l.report["log"]) lines += line.get<std::string>().rfind("Records:", 0) == 0;
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(l.report["records"]["matches"], 1) << "the match counts on fresh records";
        int aside = 0;
        for (const auto& f : fs::directory_iterator(data)) aside += f.path().filename().string().rfind("records.json.corrupt-", 0) == 0;
        EXPECT_EQ(aside, 1);
    }
}

TEST_F(ResultsRun, TheDailyMatchIsOneForADateAndAnotherTheNextDay) {
    auto daily = [&](const char* date, const char* folder) {
        return Play({"--daily", "--date", date}, (dir.path / folder).string());
    };
    const Launch a = daily("2026-12-31", "a"), b = daily("2026-12-31", "b"), next = daily("2027-01-01", "a");
    for (const Launch* l : {&a, &b, &next}) ASSERT_EQ(l->run.exitCode, 0) << l->run.err;
    EXPECT_EQ(a.report["scene"]["name"], "Arena");
    EXPECT_EQ(a.report["seed"], b.report["seed"]);
    EXPECT_EQ(a.report["leaderboard"], b.report["leaderboard"]);
    EXPECT_NE(a.report["seed"], next.report["seed"]);
    EXPECT_EQ(a.report["records"]["dailyDate"], "2026-12-31");
    EXPECT_EQ(next.report["records"]["dailyDate"], "2027-01-01");
    EXPECT_EQ(a.report["results"]["share"].get<std::string>().rfind("Tiltyard daily 2026-12-31: ", 0), 0u);

    const test::ProgramRun bad = test::RunProgram({"--headless", "--daily", "--date", "2026-02-30", "--data-dir", dir.path.string()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--date needs a day as YYYY-MM-DD"), std::string::npos) << bad.err;
}

// Looks are only looks: whichever coat, lance colour and pennant the player rides with, the
// same seed and ride give the same leaderboard and the same knock-outs.
TEST_F(ResultsRun, LooksChangeNothingInAMatch) {
    const char* looks[] = {R"({"matches": 10, "xp": 5000})", R"({"matches": 10, "xp": 5000, "coat": 4, "lance": 4, "pennant": 2})",
                           R"({"matches": 10, "xp": 5000, "coat": 5, "lance": 3, "pennant": 3})",
                           R"({"matches": 10, "xp": 5000, "coat": 3, "pennant": 1})"};
    json first;
    std::string firstAccount;
    for (const char* records : looks) {
        SCOPED_TRACE(records);
        const fs::path data = dir.path / ("looks-" + std::to_string(std::hash<std::string>{}(records)));
        fs::create_directories(data);
        std::ofstream(data / "records.json") << records;
        const Launch l = Play({"--scene", "2", "--seed", "1", "--input", Write("ride.json", kScoringRide)}, data.string());
        ASSERT_EQ(l.run.exitCode, 0) << l.run.err;
        // The account without its clock lines' leaderboard: the knock-outs, in order.
        std::string account;
        for (std::size_t at = 0, end; (end = l.run.out.find('\n', at)) != std::string::npos; at = end + 1)
            if (const std::string line = l.run.out.substr(at, end - at); line.find("knocked out") != std::string::npos) account += line + "\n";
        if (first.is_null()) {
            first = l.report;
            firstAccount = account;
            ASSERT_FALSE(account.empty());
            continue;
        }
        EXPECT_EQ(l.report["leaderboard"], first["leaderboard"]);
        EXPECT_EQ(l.report["knockOuts"], first["knockOuts"]);
        EXPECT_EQ(l.report["riders"], first["riders"]);
        EXPECT_EQ(account, firstAccount);
    }
}

// The README's two commands, as shown.
TEST_F(ResultsRun, TheReadmesRecordsAndDailyCommandsRun) {
    const std::string data = (dir.path / "readme").string();
    const test::ProgramRun summary = test::RunProgram({"--headless", "--scene", "2", "--seconds", "125", "--summary", "--data-dir", data});
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    EXPECT_NE(summary.out.find("] You: "), std::string::npos) << summary.out;
    const test::ProgramRun daily =
        test::RunProgram({"--headless", "--daily", "--date", "2026-12-31", "--seconds", "125", "--report", "-", "--data-dir", data});
    ASSERT_EQ(daily.exitCode, 0) << daily.err;
    const json report = json::parse(daily.out.substr(daily.out.find('{')), nullptr, false);
    EXPECT_EQ(report["records"]["matches"], 2);
    EXPECT_EQ(report["records"]["dailyDate"], "2026-12-31");
    EXPECT_EQ(report["results"]["share"].get<std::string>().rfind("Tiltyard daily 2026-12-31: ", 0), 0u);
}

// The player's own line of --summary, the results panel and the share text speak the locale's
// language, or the one the "Language" setting names; the rest of the account and the report's
// names stay English.
TEST_F(ResultsRun, ThePlayersTextsSpeakTheLocalesLanguageOrTheSettings) {
    struct Case {
        const char* locale;
        const char* setting;  // nullptr: none stored
        const char* line;     // how the player's line starts
        const char* share;    // how the daily share starts
    };
    const Case cases[] = {
        {"es_ES.UTF-8", nullptr, "] Tú: ", "Tiltyard reto diario 31/12/2026: "},
        {"de_DE.UTF-8", nullptr, "] Du: ", "Tiltyard am 31.12.2026: "},
        {"de_DE.UTF-8", "en", "] You: ", "Tiltyard daily 2026-12-31: "},
        {"C.UTF-8", "es", "] Tú: ", "Tiltyard reto diario 31/12/2026: "},
        {"fr_FR.UTF-8", "", "] You: ", "Tiltyard daily 2026-12-31: "},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path data = dir.path / ("language" + std::to_string(n++));
        fs::create_directories(data);
        if (c.setting) std::ofstream(data / "settings.json") << json{{"Language", c.setting}}.dump();
        const std::string where = std::string(c.locale) + " / " + (c.setting ? c.setting : "no setting");
        const test::ProgramRun run = test::RunCommand("/usr/bin/env", {"LC_ALL=", "LC_MESSAGES=", std::string("LANG=") + c.locale, TILTYARD_PROGRAM,
                                                                        "--headless", "--scene", "2", "--seconds", "125", "--summary",
                                                                        "--data-dir", data.string()});
        ASSERT_EQ(run.exitCode, 0) << where << run.err;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << where << run.out;
        EXPECT_NE(run.out.find("] Final leaderboard"), std::string::npos) << where << " the account stays English";
        const test::ProgramRun daily = test::RunCommand("/usr/bin/env", {"LC_ALL=", "LC_MESSAGES=", std::string("LANG=") + c.locale, TILTYARD_PROGRAM,
                                                                          "--headless", "--daily", "--date", "2026-12-31", "--seconds", "125",
                                                                          "--report", "-", "--data-dir", data.string()});
        ASSERT_EQ(daily.exitCode, 0) << where << daily.err;
        const json report = json::parse(daily.out.substr(daily.out.find('{')), nullptr, false);
        EXPECT_EQ(report["results"]["share"].get<std::string>().rfind(c.share, 0), 0u) << where << report["results"]["share"];
        EXPECT_TRUE(report["results"].contains("rank")) << where << " the report's names stay English";
    }
}

// The day's best is kept as a replay in the data folder, which plays the same match again; a
// result no better that day keeps the earlier replay.
TEST_F(ResultsRun, TheDaysBestMatchIsKeptAsAReplay) {
    const std::string data = (dir.path / "daily").string();
    const Launch best = Play({"--daily", "--date", "2026-12-31", "--input", Write("ride.json", kScoringRide)}, data);
    ASSERT_EQ(best.run.exitCode, 0) << best.run.err;
    const fs::path kept = fs::path(data) / "daily-best.json";
    ASSERT_TRUE(fs::exists(kept));
    const std::string replay = test::ReadWhole(kept);

    // The same ride again: the same result, no better, so the kept replay stays.
    const Launch same = Play({"--daily", "--date", "2026-12-31", "--input", Write("ride.json", kScoringRide)}, data);
    ASSERT_EQ(same.run.exitCode, 0) << same.run.err;
    EXPECT_EQ(same.report["results"]["rank"], best.report["results"]["rank"]);
    EXPECT_EQ(test::ReadWhole(kept), replay) << "a result no better keeps the best replay";

    std::ofstream(dir.File("best.json")) << replay;
    const test::ProgramRun again =
        test::RunProgram({"--headless", "--replay", dir.File("best.json"), "--data-dir", (dir.path / "watch").string(), "--report", dir.File("again.json")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const json watched = json::parse(test::ReadWhole(dir.File("again.json")), nullptr, false);
    EXPECT_EQ(watched["leaderboard"], best.report["leaderboard"]);
    EXPECT_EQ(watched["results"]["rank"], best.report["results"]["rank"]);
    EXPECT_EQ(watched["records"]["matches"], 1) << "watching counts on the replay's own records, not the player's";
    EXPECT_FALSE(fs::exists(dir.path / "watch" / "records.json"));
}
