#include "app/Options.h"

#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace tiltyard::app {
namespace {
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}
#if !defined(__cpp_lib_to_chars)
// The browser toolchain's library reads only whole numbers with from_chars; strtod reads the
// same decimal text, held to the same rules (no sign or space in front, nothing after).
bool ParseNumber(std::string_view s, double& out) {
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '.')) return false;
    if (s.find_first_not_of("0123456789.-+eE") != std::string_view::npos) return false;  // no hex, inf, nan
    const std::string text(s);
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return errno != ERANGE && end == text.c_str() + text.size();
}
#endif
}  // namespace

const char* UsageText() {
    return "usage: tiltyard [--headless] [--scene INDEX|NAME] [--seed N] [--frames N | --seconds T]\n"
           "                [--input FILE] [--screen WxH] [--report FILE|-] [--report-objects]\n"
           "                [--data-dir DIR] [--screenshot FILE] [--summary] [--bots-only]\n"
           "                [--clean-names FILE] [--version] [--help]\n"
           "                [--record FILE] [--replay FILE] [--tuning FILE]\n"
           "       tiltyard simulate --matches N [--jobs J] [--seed S] [--tuning FILE] [--out DIR]\n";
}

const char* VersionText() { return "tiltyard " TILTYARD_VERSION "\n"; }

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = "option " + std::string(arg) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--scene") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--scene needs a build index or a scene name";
                return false;
            }
            o.scene = v;
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            if (!ParseNumber(v, o.seed)) {
                error = "--seed needs a whole number of 0 or more, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            long n = 0;
            if (!ParseNumber(v, n) || n < 0) {
                error = "--frames needs a whole number of 0 or more, not '" + std::string(v) + "'";
                return false;
            }
            o.frames = n;
        } else if (arg == "--seconds") {
            if (!value(v)) return false;
            double t = 0;
            if (!ParseNumber(v, t) || !std::isfinite(t) || t < 0) {
                error = "--seconds needs a number of 0 or more, not '" + std::string(v) + "'";
                return false;
            }
            o.seconds = t;
        } else if (arg == "--input") {
            if (!value(v)) return false;
            o.inputFile = v;
        } else if (arg == "--screen") {
            if (!value(v)) return false;
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
                w < 16 || h < 16 || w > 16384 || h > 16384) {
                error = "--screen needs WIDTHxHEIGHT in pixels (16 to 16384), not '" + std::string(v) + "'";
                return false;
            }
            o.screenWidth = w;
            o.screenHeight = h;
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
            if (v.empty()) {
                error = std::string(arg) + " needs a file";
                return false;
            }
            (arg == "--record" ? o.recordFile : arg == "--replay" ? o.replayFile : o.tuningFile) = v;
        } else if (arg == "--probe-window") {
            o.probeWindow = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    if (o.frames && o.seconds) {
        error = "give either --frames or --seconds, not both";
        return false;
    }
    // A replay brings its own scene, seed, length, input and tuning.
    if (!o.replayFile.empty()) {
        for (int i = 1; i < argc; ++i)
            for (const char* fixed : {"--scene", "--seed", "--frames", "--seconds", "--input", "--bots-only", "--tuning", "--screen"})
                if (std::string_view(argv[i]) == fixed) {
                    error = std::string("--replay plays the recorded run as it was; it takes no ") + fixed;
                    return false;
                }
    }
    return true;
}

}  // namespace tiltyard::app
