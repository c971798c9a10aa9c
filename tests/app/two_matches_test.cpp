// Two matches in one process: each plays in a run context of its own, stepped a frame at a time
// in turn, and each ends exactly as the same match played alone by the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/Report.h"
#include "engine/Log.h"
#include "engine/RunContext.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

using namespace tiltyard;
using namespace tiltyard::app;

namespace {
struct Scratch : test::ScratchDir {
    Scratch() : ScratchDir("tiltyard-two-matches-") {}
};

struct Planned {
    std::vector<std::string> args;
    Options options;
};

// The same run as the command line gives it, parsed as the program parses it.
Planned Plan(const std::vector<std::string>& args) {
    Planned p{args, {}};
    std::vector<char*> argv{const_cast<char*>("tiltyard")};
    for (auto& a : p.args) argv.push_back(a.data());
    std::string error;
    EXPECT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), p.options, error)) << error;
    return p;
}
}  // namespace

TEST(TwoMatches, PlayedInTurnInOneProcessEachEndsAsItDoesAlone) {
    Scratch dir;
    {
        std::ofstream script(dir / "ride.json");
        // The player rides at the bots, strikes now and then, and turns.
        script << R"([{"t":1.0,"pointer":"down","x":540,"y":600},{"t":1.0,"joystick":[0.91,0.41]},
                      {"t":2.0,"pointer":"up","x":540,"y":600},{"t":3.0,"pointer":"down","x":540,"y":600},
                      {"t":3.0,"joystick":[-0.6,0.8]},{"t":6.0,"pointer":"up","x":540,"y":600},
                      {"t":7.0,"pointer":"down","x":540,"y":600},{"t":7.0,"joystick":[0.2,-0.98]},
                      {"t":11.0,"pointer":"up","x":540,"y":600}])";
    }
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    std::filesystem::create_directories(dir / "alone-a");
    std::filesystem::create_directories(dir / "alone-b");
    const std::vector<std::string> common{"--headless", "--scene", "2", "--seconds", "30"};
    auto with = [&](std::vector<std::string> more, const std::string& data) {
        std::vector<std::string> all = common;
        all.insert(all.end(), more.begin(), more.end());
        all.insert(all.end(), {"--data-dir", data});
        return all;
    };
    const std::vector<std::string> a = with({"--seed", "3", "--input", (dir / "ride.json")}, (dir / "a"));
    const std::vector<std::string> b = with({"--seed", "8", "--mode", "Keep half"}, (dir / "b"));
    // "--mode" and "--scene" do not go together: the second match names its mode alone.
    std::vector<std::string> bArgs;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (b[i] == "--scene") {
            ++i;
            continue;
        }
        bArgs.push_back(b[i]);
    }

    // Alone, each in its own process.
    auto alone = [&](std::vector<std::string> args, const std::string& data, const std::string& report) {
        for (auto& arg : args)
            if (arg == (dir / "a") || arg == (dir / "b")) arg = data;
        args.insert(args.end(), {"--report", report});
        const test::ProgramRun run = test::RunProgram(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return nlohmann::json::parse(test::ReadWhole(report));
    };
    const nlohmann::json aloneA = alone(a, (dir / "alone-a"), (dir / "alone-a.json"));
    const nlohmann::json aloneB = alone(bArgs, (dir / "alone-b"), (dir / "alone-b.json"));

    // Together, in this process, a frame of one and then a frame of the other.
    struct Played {
        explicit Played(Planned p) : plan(std::move(p)) {}
        Planned plan;
        RunContext context;
        std::unique_ptr<HeadlessSession> session;
        nlohmann::json report;
    };
    Played first(Plan(a)), second(Plan(bArgs));
    for (Played* m : {&first, &second}) {
        RunContextScope in(m->context);
        Log().Clear();
        Log().quiet = true;
        m->session = std::make_unique<HeadlessSession>();
        // Reported in full, as a run with --report is.
        m->session->runtime.presentationWatched = true;
        std::string error;
        ASSERT_TRUE(m->session->Start(m->plan.options, error, stderr)) << error;
    }
    const long frames = first.session->FramesToRun();
    ASSERT_EQ(frames, second.session->FramesToRun());
    for (long f = 0; f < frames; ++f)
        for (Played* m : {&first, &second}) {
            RunContextScope in(m->context);
            m->session->Frame();
        }
    for (Played* m : {&first, &second}) {
        RunContextScope in(m->context);
        m->report = BuildReport(m->session->runtime, m->plan.options);
        m->session->Finish();
        m->session.reset();
    }

    for (const auto& [together, byItself, name] : {std::tuple{&first.report, &aloneA, "seed 3 with input"},
                                                   std::tuple{&second.report, &aloneB, "seed 8, Keep half"}}) {
        SCOPED_TRACE(name);
        EXPECT_GT((*byItself)["knockOuts"]["count"].get<int>(), 0) << "a match worth comparing";
        for (const char* key : {"leaderboard", "riders", "knockOuts", "popups", "gameState", "sounds", "results", "mode", "seed", "frame"})
            EXPECT_EQ((*together)[key], (*byItself)[key]) << key;
        EXPECT_EQ(*together, *byItself) << "the whole report";
    }
}
