// The player's results and records through the real program: short matches (an 8-second
// countdown) on one data folder, as launches of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "hud/PlayerRecords.h"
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

// A player's ride as a script: every 1.6 s a finger goes down, steers a new way for about a
// second and lifts (a strike when the aim line is on someone), and the revive button is pressed
// whenever it might show. The ways come from the seed, so every seed rides its own match.
std::string PilotLikeRide(unsigned seed) {
    json events = json::array();
    unsigned state = seed * 2654435761u + 1;
    for (double t = 0.5; t < 124; t += 1.6) {
        state = state * 1664525u + 1013904223u;
        const double angle = (state >> 8) % 360 * 3.14159265 / 180;
        const double hold = 0.6 + (state >> 20) % 8 * 0.1;
        events.push_back({{"t", t}, {"pointer", "down"}, {"x", 540}, {"y", 1500}});
        events.push_back({{"t", t}, {"joystick", {std::cos(angle), std::sin(angle)}}});
        events.push_back({{"t", t + hold}, {"joystick", nullptr}});
        events.push_back({{"t", t + hold}, {"pointer", "up"}, {"x", 540}, {"y", 1500}});
        events.push_back({{"t", t + hold + 0.2}, {"click", "ReviveButton"}});
    }
    return events.dump();
}

// Every rider's points on the final leaderboard, and the player's row.
struct Board {
    std::vector<int> points;
    int player = -1;
};
Board ReadBoard(const json& rows) {
    Board b;
    for (const json& row : rows) {
        const std::string text = row.get<std::string>();
        const auto colon = text.rfind(" : ");
        if (text.empty() || colon == std::string::npos) continue;
        if (text.rfind("Player : ", 0) == 0) b.player = static_cast<int>(b.points.size());
        b.points.push_back(std::stoi(text.substr(colon + 3)));
    }
    return b;
}
}  // namespace

// The place the panel and the report give is the player's place on the final leaderboard, with
// riders on the same points sharing it; a place shared on 0 points counts for nothing in the
// records. Ridden as a player would, with strikes, knock-outs both ways and revives.
TEST_F(ResultsRun, ThePlaceIsTheFinalLeaderboardsWithTiesSharedOverManySeeds) {
    int struck = 0, knockedOff = 0, shared = 0;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string data = (dir.path / ("pilot-" + std::to_string(seed))).string();
        const std::string report = dir.File("pilot.json");
        const test::ProgramRun run =
            test::RunProgram({"--headless", "--scene", "2", "--seconds", "125", "--seed", std::to_string(seed), "--date", "2027-01-04", "--data-dir", data,
                              "--input", Write("pilot-ride.json", PilotLikeRide(seed)), "--report", report, "--summary"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const json r = json::parse(test::ReadWhole(report));
        const json& results = r["results"];
        ASSERT_TRUE(results["finished"]);
        const Board board = ReadBoard(r["leaderboard"]);
        ASSERT_GE(board.player, 0);
        const int mine = board.points[static_cast<std::size_t>(board.player)];
        int above = 0, level = 0;
        for (std::size_t i = 0; i < board.points.size(); ++i)
            if (static_cast<int>(i) != board.player) above += board.points[i] > mine, level += board.points[i] == mine;
        EXPECT_EQ(results["rank"], above + 1);
        EXPECT_EQ(results["tied"], level);
        EXPECT_EQ(results["riders"], static_cast<int>(board.points.size()));
        EXPECT_LE(results["rank"].get<int>() + level, static_cast<int>(board.points.size()));
        EXPECT_EQ(results["points"], mine);
        EXPECT_EQ(results["knockOuts"], Count(run.out, "Player (you) knocked out"));
        const std::string place = (level > 0 ? "=" : "") + Ordinal(above + 1);
        EXPECT_EQ(results["panel"][0], "You: " + place + " of " + std::to_string(board.points.size()));
        EXPECT_NE(run.out.find("You: " + place + " of "), std::string::npos) << "--summary prints the same place";

        const bool counts = !(mine == 0 && level > 0);
        EXPECT_EQ(results["placeCounts"], counts);
        const json& records = r["records"];
        EXPECT_EQ(records["topThree"], counts && above + 1 <= 3 ? 1 : 0);
        EXPECT_EQ(records["bestRank"], counts ? above + 1 : 0);
        EXPECT_EQ(records["xp"], results["xpGained"]);
        const int behind = static_cast<int>(board.points.size()) - above - 1 - level;
        // Besides the day's goals met, each worth 25.
        EXPECT_EQ(results["xpGained"], 10 + 5 * behind + 5 * results["knockOuts"].get<int>() + mine / 10 +
                                           25 * static_cast<int>(results["goalsMet"].size()));
        struck += results["knockOuts"].get<int>() > 0;
        knockedOff += run.out.find("knocked out Player (you)") != std::string::npos;
        shared += level > 0;
    }
    // The ride did what a player's does.
    EXPECT_GT(struck, 5) << "matches where the player knocked someone out";
    EXPECT_GT(knockedOff, 5) << "matches where the player was knocked out and pressed revive";
    EXPECT_GT(shared, 0) << "a shared place among the seeds";
}

// Where riders go out for good, the board places those out by the order they went, not by
// points: the place given is still the player's row, or the places it shares.
TEST_F(ResultsRun, InLastRiderStandingThePlaceIsTheBoardsOrder) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string report = dir.File("last.json");
        const test::ProgramRun run = test::RunProgram({"--headless", "--mode", "Last rider standing", "--seconds", "125", "--seed",
                                                       std::to_string(seed), "--date", "2027-01-04", "--data-dir",
                                                       (dir.path / ("last-" + std::to_string(seed))).string(), "--input",
                                                       Write("last-ride.json", PilotLikeRide(seed)), "--report", report});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const json r = json::parse(test::ReadWhole(report));
        const json& results = r["results"];
        ASSERT_TRUE(results["finished"]);
        const Board board = ReadBoard(r["leaderboard"]);
        ASSERT_GE(board.player, 0);
        const int row = board.player + 1, rank = results["rank"], tied = results["tied"];
        EXPECT_LE(rank, row);
        EXPECT_GE(rank + tied, row);
        EXPECT_LE(rank + tied, static_cast<int>(board.points.size()));
    }
}

// Riding nothing earns a ride's experience and no place: the idle player shares last places on 0.
TEST_F(ResultsRun, AnIdleMatchEarnsNoTopThree) {
    const Launch l = Play({"--scene", "2", "--seed", "13", "--date", "2027-01-04"}, (dir.path / "idle").string());
    ASSERT_EQ(l.run.exitCode, 0) << l.run.err;
    const json& results = l.report["results"];
    EXPECT_EQ(results["points"], 0);
    EXPECT_GT(results["tied"], 0);
    EXPECT_FALSE(results["placeCounts"]);
    EXPECT_EQ(l.report["records"]["topThree"], 0);
    EXPECT_EQ(l.report["records"]["bestRank"], 0);
    EXPECT_EQ(results["xpGained"], 10);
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

// A daily link opened by a newcomer: the start scene takes a name, PLAY shows the rules card,
// and its button starts that day's match. A returning player goes straight into the match.
TEST_F(ResultsRun, ANewcomersDailyLinkTakesTheNameAndShowsTheRulesBeforeTheMatch) {
    std::string data = (dir.path / "newcomer").string();
    const std::string script = Write("link.json", R"([{"t":0.5,"click":"PlayButton"},{"t":1.0,"click":"RulesButton"}])");
    auto open = [&](const char* seconds) {
        const std::string report = dir.File("link-report.json");
        const test::ProgramRun run =
            test::RunProgram({"--headless", "--daily-link", "--date", "2027-01-04", "--seconds", seconds, "--input", script, "--data-dir",
                              data, "--report-objects", "--tuning", Write("tuning.json", R"({"timer": 8})"), "--report", report});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return json::parse(test::ReadWhole(report), nullptr, false);
    };
    auto shown = [](const json& report, const char* name) {
        for (const json& o : report["objects"])
            if (o["name"] == name) return true;
        return false;
    };
    const json named = open("0.25");
    EXPECT_EQ(named["scene"]["name"], "StartScene");
    EXPECT_TRUE(shown(named, "NameField")) << "a newcomer names a rider first";
    EXPECT_FALSE(shown(named, "RulesCard"));
    const json rules = open("0.75");
    EXPECT_EQ(rules["scene"]["name"], "StartScene");
    EXPECT_TRUE(shown(rules, "RulesCard"));
    EXPECT_TRUE(shown(rules, "RulesLine2"));

    // Named now, the link plays the day's match at once.
    EXPECT_EQ(open("0.25")["scene"]["name"], "Arena");

    // Through the card into that day's match.
    data = (dir.path / "another-newcomer").string();
    const json played = open("10");
    EXPECT_EQ(played["scene"]["name"], "Arena");
    EXPECT_EQ(played["results"]["share"].get<std::string>().rfind("Tiltyard daily 2027-01-04: ", 0), 0u) << played["results"];
}

// Less motion is only less motion: the same seed and ride give the same match.
TEST_F(ResultsRun, ReducedMotionChangesNothingInAMatch) {
    const std::string ride = Write("ride.json", kScoringRide);
    const Launch plain = Play({"--scene", "2", "--seed", "1", "--input", ride}, (dir.path / "plain").string());
    const Launch still = Play({"--scene", "2", "--seed", "1", "--input", ride, "--reduced-motion"}, (dir.path / "still").string());
    ASSERT_EQ(still.run.exitCode, 0) << still.run.err;
    EXPECT_EQ(still.report["leaderboard"], plain.report["leaderboard"]);
    EXPECT_EQ(still.report["knockOuts"], plain.report["knockOuts"]);
    EXPECT_EQ(still.report["results"]["points"], plain.report["results"]["points"]);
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
    EXPECT_EQ(report["records"]["dailyStreak"], 1);

    // A newcomer's daily link waits on the start scene for a name.
    const test::ProgramRun link = test::RunProgram(
        {"--headless", "--daily-link", "--date", "2026-12-31", "--seconds", "3", "--report", "-", "--data-dir", (dir.path / "newcomer").string()});
    ASSERT_EQ(link.exitCode, 0) << link.err;
    EXPECT_EQ(json::parse(link.out.substr(link.out.find('{')), nullptr, false)["scene"]["name"], "StartScene");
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
