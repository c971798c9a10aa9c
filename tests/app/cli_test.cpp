/*
 * Checks the command-line parser and the input-script parser through their results and error
 * texts. The option tests go through Parse, which builds an argv as main would receive it. The
 * script tests feed JSON text in and look at the sorted events, at the errors for malformed input,
 * and at a round trip in which events are written to JSON and parsed again.
 */
#include <gtest/gtest.h>

#include "app/InputScript.h"
#include "app/Options.h"

using namespace tiltyard::app;

namespace {
// The argument strings are taken by value, so the parser gets writable char pointers that stay
// valid for the whole call. Index 0 holds the program name, as in a real argv.
bool Parse(std::vector<std::string> args, Options& o, std::string& error) {
    std::vector<char*> argv{const_cast<char*>("tiltyard")};
    for (auto& a : args) argv.push_back(a.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}
}  // namespace

TEST(Options, TheRunnerLine) {
    Options o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--scene", "2", "--seed", "3", "--seconds", "125", "--screen", "720x1280", "--report", "-"}, o, error)) << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "2");
    EXPECT_EQ(o.seed, 3u);
    EXPECT_DOUBLE_EQ(*o.seconds, 125);
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.reportFile, "-");
}

TEST(Options, BadOptionsNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char* fragment;
    };
    // Each case pairs bad arguments with text the error must contain. In the last one both options
    // are well formed, and it is their combination that is refused.
    for (const Case& c : {Case{{"--frames", "ten"}, "--frames"}, {{"--seconds", "-1"}, "--seconds"}, {{"--screen", "720"}, "--screen"},
                          {{"--bogus"}, "unknown option"}, {{"--scene"}, "needs a value"}, {{"--frames", "3", "--seconds", "2"}, "either"}}) {
        Options o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

TEST(InputScript, ParsesEveryEventKind) {
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(R"([
        {"t":1.5,"pointer":"down","x":540,"y":960},
        {"t":0.5,"joystick":[0.5,-2]},
        {"t":3,"joystick":null},
        {"t":2,"key":"space","down":true},
        {"t":4,"click":"PlayButton"},
        {"t":4,"field":"NameField","text":"Ann"}])",
                                 events, error))
        << error;
    ASSERT_EQ(events.size(), 6u);
    // The joystick entry is written second, but its time of 0.5 puts it ahead of the pointer entry
    // at 1.5.
    EXPECT_EQ(events[0].kind, ScriptEvent::Joystick) << "sorted by time";
    // The script gives -2 for the stick's y.
    EXPECT_FLOAT_EQ(events[0].y, -1) << "clamped to the stick's range";
    EXPECT_EQ(events[1].kind, ScriptEvent::Pointer);
    // The last two entries share time 4, so this also requires equal times to keep their written
    // order.
    EXPECT_EQ(events.back().text, "Ann");
}

TEST(InputScript, MalformedScriptsAreOneLineErrors) {
    // The cases range from broken JSON and a wrong top-level type to missing fields and unknown
    // names. 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38.
    for (const char* bad : {"{}", "[1]", R"([{"pointer":"down","x":1,"y":2}])", R"([{"t":1,"pointer":"sideways","x":1,"y":2}])",
                            R"([{"t":1,"key":"banana","down":true}])", R"([{"t":1,"joystick":[1]}])", R"([{"t":1}])", "[{",
                            R"([{"t":1,"pad":{"stick":[1e39,0],"buttons":1}}])", R"([{"t":1,"pad":{"stick":[0,0]}}])",
                            R"([{"t":1,"pause":"yes"}])"}) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ParseInputScript(bad, events, error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(InputScript, EveryEventWrittenOutReadsBackTheSame) {
    std::vector<ScriptEvent> events;
    std::string error;
    // The times already ascend, so sorting keeps the written order and the indexes below match it.
    // The fractions used, such as 0.25 and 540.5, are exact in binary, so rounding can't upset the
    // comparison.
    ASSERT_TRUE(ParseInputScript(R"([
        {"t":0.25,"pointer":"down","x":540.5,"y":960},
        {"t":0.5,"pointer":"move","x":541,"y":961},
        {"t":0.75,"pointer":"up","x":542,"y":962},
        {"t":1,"joystick":[0.5,-0.25]},
        {"t":1.5,"joystick":null},
        {"t":2,"key":"space","down":false},
        {"t":3,"click":"PlayButton"},
        {"t":4,"field":"NameField","text":"Ann"},
        {"t":5,"typed":"Bo"},
        {"t":6,"pad":{"stick":[0.5,-1],"buttons":17}},
        {"t":7,"pad":null},
        {"t":8,"pause":true}])",
                                 events, error))
        << error;
    nlohmann::json written = nlohmann::json::array();
    for (const ScriptEvent& e : events) written.push_back(ScriptEventJson(e));
    std::vector<ScriptEvent> back;
    ASSERT_TRUE(ParseInputScriptJson(written, back, error)) << error;
    ASSERT_EQ(back.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Comparing the JSON forms covers the written fields of each kind without a separate check
        // for each.
        EXPECT_EQ(ScriptEventJson(back[i]), written[i]) << i;
        EXPECT_EQ(back[i].kind, events[i].kind) << i;
    }
    EXPECT_EQ(back[8].text, "Bo");
    // The script's buttons value 17 is 16 + 1, so bits 4 and 0 are set.
    EXPECT_TRUE(PadOf(back[9]).buttons[static_cast<int>(tiltyard::PadButton::Start)]) << "bit 4 is Start";
    // A null pad reads back as a disconnected one.
    EXPECT_FALSE(PadOf(back[10]).connected);
}
