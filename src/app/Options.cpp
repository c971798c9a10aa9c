/*
 * Turns the command line into an Options value and builds the texts for usage, --help and
 * --version. ParseOptions works in two stages: one pass reads the words from left to right into
 * the fields, then a row of checks refuses combinations that do not go together, so the order in
 * which options are given does not matter to those checks. Parsing stops at the first problem and
 * returns false, with the fields read so far left in place. The help text is put together from a
 * constant table plus the scenes and modes the game's content lists, so those two entries follow
 * the content.
 */
#include "app/Options.h"

#include "app/BoardClient.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "content/Modes.h"

namespace tiltyard::app {
namespace {
// Takes the number only if it fills the whole string: "12x" stops at the x and is refused, though
// out then already holds 12. An empty string, a leading space or plus sign, and a value too large
// for T fail as well. With an unsigned T a minus sign fails too, which --seed relies on.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}
#if !defined(__cpp_lib_to_chars)
// The browser toolchain's library reads only whole numbers with from_chars; strtod reads the
// same decimal text, held to the same rules (no sign or space in front, nothing after).
bool ParseNumber(std::string_view s, double& out) {
    // A double argument picks this overload over the template, because a plain function wins an
    // equal match. The first character is tested here since strtod would skip leading spaces and
    // accept a plus sign; ".5" and "-1" pass on to the callers' range checks.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '.')) return false;
    if (s.find_first_not_of("0123456789.-+eE") != std::string_view::npos) return false;  // no hex, inf, nan
    // strtod needs a terminating zero, which a string_view does not promise, so it reads from a
    // copy.
    const std::string text(s);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success; an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // The character test above lets "1-2" through, but strtod stops at the second sign, so end
    // falls short of the text and the value is refused. ERANGE catches numbers such as 1e999.
    return errno != ERANGE && end == text.c_str() + text.size();
}
#endif
}  // namespace

const char* UsageText() {
    return "usage: tiltyard [--headless] [--scene INDEX|NAME] [--mode NAME] [--seed N] [--frames N | --seconds T]\n"
           "                [--input FILE] [--screen WxH] [--report FILE|-] [--report-objects]\n"
           "                [--data-dir DIR] [--screenshot FILE] [--summary] [--bots-only]\n"
           "                [--clean-names FILE] [--verbose] [--version] [--help]\n"
           "                [--record FILE] [--replay FILE] [--replay-speed X] [--tuning FILE]\n"
           "       tiltyard simulate --matches N [--jobs J] [--seed S] [--tuning FILE] [--out DIR]\n"
           "                         [--shard K/N] [--no-plots] [--mode NAME]\n"
           "       tiltyard simulate --resume DIR | --merge DIR... --out DIR\n"
           "       tiltyard simulate --compare A.json B.json | --sweep KEY=V1,V2,... --matches N --out DIR\n";
}

namespace {
// One line of --help per option; a new option adds its line here.
struct OptionHelp {
    const char* option;
    // Null when the text depends on the game's content; HelpText then builds it at run time.
    const char* text;
};
// Printed in this order. An entry with a null text gets the mode list if its option is exactly
// "--mode NAME", otherwise the scene list, so another entry without text needs its own case in
// HelpText.
constexpr OptionHelp kOptionHelp[] = {
    {"--headless", "run without a window at a fixed 1/60 s per frame; deterministic for a seed and a script"},
    {"--scene INDEX|NAME", nullptr},
    {"--mode NAME", nullptr},
    {"--seed N", "seed the random source (headless default 1; the window draws a fresh one, logged and reported)"},
    {"--frames N", "run N frames, then stop (headless default 600)"},
    {"--seconds T", "run T game seconds (at 1/60 s a frame), then stop"},
    {"--input FILE", "play a JSON input script (pointer, joystick, key, click and field events)"},
    {"--screen WxH", "screen (headless) or window size in pixels, 16 to 16384 (default 1080x1920)"},
    {"--report FILE|-", "write a JSON report at the end (- for standard output)"},
    {"--report-objects", "add every active object with its tag and position to the report"},
    {"--data-dir DIR", "keep settings and data files in DIR"},
    {"--screenshot FILE", "run in a window at the fixed step and write the last frame as a PNG (not with --headless)"},
    {"--summary", "with --headless: print a readable account of an arena match"},
    {"--bots-only", "with --headless: a bot rides the player's rider"},
    {"--clean-names FILE", "filter a name list (one name a line) into filteredNames.json in the data folder, then exit"},
    {"--record FILE", "write a replay of the run (its seed, screen, frame lengths and input) when it ends"},
    {"--replay FILE", "play a recorded run again, in the window or with --headless, and check it ends the same"},
    {"--replay-speed X", "with --replay in the window: play X times as fast as recorded (0.1 to 16, default 1)"},
    {"--tuning FILE", "a JSON file of arena tuning values (bots, speeds, respawn timer, props, ranges, countdown)"},
    {"--daily", "play the day's challenge: the arena match whose seed comes from the date"},
    {"--reduced-motion", "less motion (still score pop-ups, no flying pieces) unless the ReducedMotion setting is stored"},
    {"--daily-link", "as --daily, opened by its shared link: a newcomer (no name kept) first names a rider and reads the rules card"},
    {"--date YYYY-MM-DD", "take this day as today (the daily challenge; default the clock's day, UTC)"},
    {"--board URL", "the daily board's address (http://host:port): a daily's result goes there when the player chose so (\"consent\" in board.json); none: no network"},
    {"--matches N", "with simulate: how many bots-only arena matches to play"},
    {"--jobs J", "with simulate: how many worker processes play them (default: one a core)"},
    {"--out DIR", "with simulate: where the per-match results and the plots go"},
    {"--shard K/N", "with simulate: play part K of N of the study's seeds (for --merge)"},
    {"--no-plots", "with simulate: write the results and the summary without drawing plots"},
    {"--resume DIR", "with simulate: play the seeds a stopped study in DIR lacks"},
    {"--merge DIR...", "with simulate: put finished parts together into --out DIR, refusing a bad set"},
    {"--compare A.json B.json", "with simulate: play two tunings on the same seeds and compare them"},
    {"--sweep KEY=V1,V2,...", "with simulate: play one study per value of a tuning key and plot them"},
    {"--verbose", "also print debug-level log lines (analytics start-up) on standard error"},
    {"--version", "print the version and exit"},
    {"--help, -h", "print this help and exit"},
};
}  // namespace

namespace {
// "0 StartScene, 1 Tutorial, ... or 6 Last rider standing", from the scenes the game registers.
std::string SceneList() {
    // With three scenes the second is preceded by ", " and the last by " or ", giving "0 A, 1 B or
    // 2 C"; a single scene gets no separator.
    const auto scenes = content::SceneNames();
    std::string text;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (i > 0) text += i + 1 == scenes.size() ? " or " : ", ";
        text += std::to_string(scenes[i].index) + " " + scenes[i].name;
    }
    return text;
}

// Puts each choosable mode on a line of its own, indented by 22 spaces to line up with the column
// where HelpText starts its descriptions. Change both widths together. Modes that are not
// choosable stay out, as ParseOptions refuses them too.
std::string ModeHelp() {
    std::string text = "play a mode by its name:";
    for (const content::ModeEntry& mode : content::Modes())
        if (mode.choosable) text += std::string("\n") + std::string(22, ' ') + "\"" + mode.name + "\": " + mode.about;
    return text;
}
}  // namespace

std::string HelpText() {
    std::string text = UsageText();
    text += "\nTiltyard: riders with lances in a walled arena; the highest score when the countdown ends wins.\n\nOptions:\n";
    for (const OptionHelp& h : kOptionHelp) {
        std::string line = "  " + std::string(h.option);
        // Pads the option to column 22, or by one space if it is longer: "  --seed N" grows from
        // 10 characters to 22, while "  --compare A.json B.json" has 25 and becomes 26. The
        // explicit size_t is needed because 22 alone is an int and std::max wants both arguments
        // of one type.
        line.resize(std::max<std::size_t>(line.size() + 1, 22), ' ');
        const std::string_view option = h.option;
        const std::string about = h.text                ? std::string(h.text)
                                  : option == "--mode NAME" ? ModeHelp()
                                                          : "start in " + SceneList();
        text += line + about + "\n";
    }
    // Adjacent literals join into one string, so each line has to end in its own \n. The key
    // names, paths and exit codes here are plain text that nothing ties to the code behind them; a
    // change there has to be repeated here.
    text +=
        "\nThe balance lab:\n"
        "  tiltyard simulate --matches N [--jobs J] [--seed S] [--tuning FILE] [--out DIR]\n"
        "           plays N bots-only arena matches (seeds S..S+N-1) on J worker processes and\n"
        "           writes per-match results and plots to DIR; --shard K/N plays part K of N,\n"
        "           --merge puts finished parts together (checked), --resume plays what a\n"
        "           stopped study lacks, --compare and --sweep play two tunings or one per value\n"
        "           (tiltyard simulate --help lists them all)\n"
        "\nControls:\n"
        "  steer    hold the left mouse button (a finger) and move it, or WASD / arrow keys\n"
        "  strike   let go while the aim line points at an opponent, or space\n"
        "  buttons  click (tap) them; type into the name field once it is clicked\n"
        "  pad      left stick steers, A strikes, Start pauses\n"
        "  pause    Escape (again to go on); full screen: F11 or Alt+Enter; mute: M\n"
        "  sea game click to fire, again to open the parachute, once more to let it go\n"
        "  closing the window quits\n"
        "\nFiles:\n"
        "  settings   $XDG_CONFIG_HOME/tiltyard/settings.json (~/.config/tiltyard), or DIR with --data-dir\n"
        "  records    records.json beside settings.json: matches, bests, level, looks, the daily result\n"
        "  data       $XDG_DATA_HOME/tiltyard (~/.local/share/tiltyard), or DIR with --data-dir;\n"
        "             --clean-names writes filteredNames.json there\n"
        "\nExit codes:\n"
        "  0  the run ended normally\n"
        "  1  no window could be opened, a file could not be read or written (missing, no\n"
        "     permission, a full disk; the report, the summary, the records and the settings\n"
        "     too), or a replay did not end as recorded\n"
        "  2  a bad option, an unknown scene, or a file the game refuses (no regular file,\n"
        "     past its size cap, not JSON, a field of the wrong type or out of range)\n"
        "  129, 130, 143  ended by SIGHUP, SIGINT or SIGTERM, after writing --record and --report\n";
    return text;
}

// TILTYARD_VERSION has to be defined as a string literal, since it is joined with its neighbours
// while compiling.
const char* VersionText() { return "tiltyard " TILTYARD_VERSION "\n"; }

// Starts at argv[1], past the program's name. If an option is repeated, the later value overwrites
// the earlier one. A caller should use the fields only when this returns true.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    // The speed's default of 1 is also a value a user may type, so the field alone cannot tell
    // whether --replay-speed was given.
    bool replaySpeedGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = "option " + std::string(arg) + " needs a value";
                return false;
            }
            // Moving i here keeps the loop from reading the value as an option. Whatever word
            // follows is taken, even one that begins with dashes: "--input --headless" names a
            // file "--headless". An empty word counts as a value too, so the options that must not
            // be empty test for it themselves.
            v = argv[++i];
            return true;
        };
        // A view into argv; the string fields it is assigned to make their own copies.
        std::string_view v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--scene") {
            if (!value(v)) return false;
            // An empty scene stands for the default one in Options, so without this test --scene
            // "" would pass as if the option had not been given.
            if (v.empty()) {
                error = "--scene needs a build index or a scene name";
                return false;
            }
            o.scene = v;
        } else if (arg == "--mode") {
            if (!value(v)) return false;
            const content::ModeEntry* mode = content::FindMode(v);
            if (!mode || !mode->choosable) {
                // Quotes at most 60 characters of the name, which keeps the one-line reason short;
                // substr stops at the end of a shorter name.
                error = "unknown mode '" + std::string(v.substr(0, 60)) + "'; the modes are " + content::ChoosableModeNames();
                return false;
            }
            // Keeps the name as the mode table has it, not the word that was typed.
            o.mode = mode->name;
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            if (!ParseNumber(v, o.seed)) {
                error = "--seed needs a whole number of 0 or more, not '" + std::string(v) + "'";
                return false;
            }
            // Tells a typed --seed 1 from the default seed of 1; the --daily check below depends
            // on it.
            o.seedGiven = true;
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            long n = 0;
            // n is signed, so "-5" parses and is then refused by the range test. A number too big
            // for a long fails in ParseNumber and gets this message, not the one about too many
            // frames.
            if (!ParseNumber(v, n) || n < 0) {
                error = "--frames needs a whole number of 0 or more, not '" + std::string(v) + "'";
                return false;
            }
            if (n > kMaxFrames) {
                error = "--frames " + std::string(v) + " is too many to count; at most " + std::to_string(kMaxFrames);
                return false;
            }
            o.frames = n;
        } else if (arg == "--seconds") {
            if (!value(v)) return false;
            double t = 0;
            // from_chars also reads "inf" and "nan". A NaN compares false with everything, so t <
            // 0 and the upper limit below would both let it pass without the isfinite test.
            if (!ParseNumber(v, t) || !std::isfinite(t) || t < 0) {
                error = "--seconds needs a number of 0 or more, not '" + std::string(v) + "'";
                return false;
            }
            // The frame limit expressed in seconds at 60 frames a second: 1000000000 / 60.0 is
            // about 16666666.67. The message divides whole numbers and shows 16666666, so a value
            // such as 16666666.5 is still accepted.
            if (t > kMaxFrames / 60.0) {
                error = "--seconds " + std::string(v) + " is too long to count; at most " + std::to_string(kMaxFrames / 60);
                return false;
            }
            o.seconds = t;
        } else if (arg == "--input") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--input needs a file (or - for standard input)";
                return false;
            }
            o.inputFile = v;
        } else if (arg == "--screen") {
            if (!value(v)) return false;
            // Splits at the first x: "1080x1920" gives 1080 and 1920, while "10x20x30" leaves
            // "20x30" for the height, which ParseNumber refuses. Both sizes go into locals first,
            // so a bad height does not leave a new width in the options.
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
                w < 16 || h < 16 || w > 16384 || h > 16384) {
                error = "--screen needs WIDTHxHEIGHT in pixels (16 to 16384), not '" + std::string(v) + "'";
                return false;
            }
            o.screenWidth = w;
            o.screenHeight = h;
            // The default size can also be typed, so this flag is what shows that the user chose
            // it.
            o.screenGiven = true;
        } else if (arg == "--report") {
            if (!value(v)) return false;
            o.reportFile = v;
        } else if (arg == "--report-objects") {
            o.reportObjects = true;
        } else if (arg == "--data-dir") {
            if (!value(v)) return false;
            o.dataDir = v;
        } else if (arg == "--screenshot") {
            if (!value(v)) return false;
            o.screenshot = v;
        } else if (arg == "--summary") {
            o.summary = true;
        } else if (arg == "--bots-only") {
            o.botsOnly = true;
        } else if (arg == "--clean-names") {
            if (!value(v)) return false;
            o.cleanNames = v;
        } else if (arg == "--record" || arg == "--replay" || arg == "--tuning") {
            if (!value(v)) return false;
            // The three file options share this test, and the line after it picks the field by the
            // option's name. An empty name would read as "not given" later on; for --replay that
            // would also skip the checks on what a replay may be combined with.
            if (v.empty()) {
                error = std::string(arg) + " needs a file";
                return false;
            }
            (arg == "--record" ? o.recordFile : arg == "--replay" ? o.replayFile : o.tuningFile) = v;
        } else if (arg == "--replay-speed") {
            if (!value(v)) return false;
            double x = 0;
            // Here too isfinite is what stops a NaN, as both range comparisons are false for it.
            if (!ParseNumber(v, x) || !std::isfinite(x) || x < 0.1 || x > 16) {
                error = "--replay-speed needs a number from 0.1 to 16, not '" + std::string(v) + "'";
                return false;
            }
            o.replaySpeed = x;
            replaySpeedGiven = true;
        } else if (arg == "--daily") {
            o.daily = true;
        } else if (arg == "--daily-link") {
            // The link form sets daily as well, so the checks on --daily after the loop cover it
            // without naming it.
            o.daily = o.dailyLink = true;
        } else if (arg == "--reduced-motion") {
            o.reducedMotion = true;
        } else if (arg == "--date") {
            if (!value(v)) return false;
            o.date = v;
        } else if (arg == "--board") {
            if (!value(v)) return false;
            o.board = v;
        } else if (arg == "--probe-window") {
            o.probeWindow = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else {
            // Plain words land here too, since there are no positional arguments, and so does
            // "--seed=5": a value has to be a separate word.
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    // Tests whether the two were given, not their values, so --frames 0 together with --seconds 0
    // is refused as well.
    if (o.frames && o.seconds) {
        error = "give either --frames or --seconds, not both";
        return false;
    }
    // A replay brings its own scene, seed, length, input and tuning.
    if (!o.replayFile.empty()) {
        // Goes over the words of argv again because most of these options leave no mark that they
        // were given; this way a new one needs only its name in the list. The reason names the
        // first one found in command-line order.
        for (int i = 1; i < argc; ++i)
            for (const char* fixed : {"--scene", "--mode", "--seed", "--frames", "--seconds", "--input", "--bots-only", "--tuning", "--screen"})
                if (std::string_view(argv[i]) == fixed) {
                    error = std::string("--replay plays the recorded run as it was; it takes no ") + fixed;
                    return false;
                }
    }
    // Waits until the whole line is read, so --replay-speed may come before --replay.
    if (replaySpeedGiven && o.replayFile.empty()) {
        error = "--replay-speed paces a replay; give it with --replay";
        return false;
    }
    if (!o.mode.empty() && !o.scene.empty()) {
        error = "--mode plays the mode's own scene; give either --mode or --scene";
        return false;
    }
    if (o.daily && !o.mode.empty()) {
        error = "--daily plays the day's own arena match; it takes no --mode";
        return false;
    }
    // seedGiven is tested, not the seed's value, so a typed --seed 1 is refused although it equals
    // the default.
    if (o.daily && (o.seedGiven || !o.scene.empty())) {
        error = "--daily plays the day's own arena match; it takes no --seed or --scene";
        return false;
    }
    if (o.headless && !o.screenshot.empty()) {
        error = "--screenshot needs a window; it cannot be given with --headless";
        return false;
    }
    // Only the last --board is checked, since the loop merely stores it. The host and port are
    // dropped: the call is made for its verdict, and the options keep the address as typed.
    if (!o.board.empty()) {
        std::string host;
        int port = 0;
        if (!ParseBoardAddress(o.board, host, port, error)) return false;
    }
    return true;
}

}  // namespace tiltyard::app
