/*
 * Turns the board's command line and optional config files into one filled BoardConfig.
 * ParseBoardOptions makes a first pass that hands config files to ReadConfigFile and a second over
 * the options themselves. Both routes end in Apply, so a key has the same ranges and errors
 * wherever it is written. What depends on the whole set, such as the verifier's default path or
 * the tuning file, is settled once both passes are done. Failures travel back as text in
 * `message`; nothing is printed here.
 */
#include "board/BoardConfig.h"

#include <charconv>
#include <filesystem>
#include <functional>
#include <map>

#include <unistd.h>

#include "engine/CleanText.h"
#include "engine/JsonFile.h"

namespace tiltyard::board {
namespace {
// The whole text must be the number: from_chars takes no leading space or plus sign, and stopping
// early counts as failure, so "80x", " 80" and "" are all refused. A value too big for long long
// fails through `ec`. `out` is written only on success.
bool WholeNumber(const std::string& text, long long lo, long long hi, long long& out) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Carriage return is in the set so that a config file with CRLF line ends reads the same as one
// with LF. Text of nothing but blanks gives an empty string.
std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// The tiltyard program beside this one (a build tree's or a package's), else the one on PATH.
std::string DefaultVerifier() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For a board program at /b/board/x this tries /b/board/tiltyard, then /b/app/tiltyard.
        for (const auto& candidate : {self.parent_path() / "tiltyard", self.parent_path().parent_path() / "app" / "tiltyard"})
            if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    for (const char* dir : {"/usr/games", "/usr/bin", "/usr/local/bin"}) {
        const std::string path = std::string(dir) + "/tiltyard";
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    // Nothing executable was found, so the bare name is left for whoever starts the program to
    // resolve.
    return "tiltyard";
}

// One setting by its key; false with `message` for an unknown key or a bad value.
bool Apply(BoardConfig& c, const std::string& key, const std::string& value, bool& needsValue, std::string& message) {
    long long n = 0;
    // The range is checked on the long long before the cast to the field's own type, so a new
    // option's bounds must also fit its field.
    auto number = [&](long long lo, long long hi, auto& out) {
        if (!WholeNumber(value, lo, hi, n)) {
            message = "--" + key + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                      ", not '" + CleanForDisplay(value, 40) + "'";
            return false;
        }
        out = static_cast<std::remove_reference_t<decltype(out)>>(n);
        return true;
    };
    // Tells the caller whether the key uses a value: the command line then skips the next
    // argument, and the config file insists on an '='. It is set before the value is looked at,
    // and only the last branch, with the two bare switches, takes it back.
    needsValue = true;
    // Text settings are stored as given, and a later one replaces an earlier one. `build` and
    // `build-commit` add up instead, so the command line extends what a config file listed rather
    // than replacing it.
    if (key == "listen") c.listen = value;
    else if (key == "port") return number(0, 65535, c.port);
    else if (key == "port-file") c.portFile = value;
    else if (key == "database") c.database = value;
    else if (key == "verifier") c.limits.program = value;
    else if (key == "workers") return number(0, 256, c.workers);
    else if (key == "page-origin") c.pageOrigin = value;
    else if (key == "static") c.staticDir = value;
    else if (key == "max-replay-bytes") return number(1024, 256LL << 20, c.maxReplayBytes);
    else if (key == "submits-per-minute") return number(1, 1000000, c.submitsPerMinute);
    else if (key == "reads-per-minute") return number(1, 1000000, c.readsPerMinute);
    else if (key == "lease-seconds") return number(1, 86400, c.leaseSeconds);
    else if (key == "cpu-seconds") return number(1, 3600, c.limits.cpuSeconds);
    else if (key == "memory-mb") {
        // The range alone would let 1 to 63 through, so the gap between "no limit" and the
        // smallest limit is tested separately: 0 and 64 pass, 63 does not.
        if (!number(0, 1 << 20, c.limits.memoryMb)) return false;
        if (c.limits.memoryMb != 0 && c.limits.memoryMb < 64) {
            message = "--memory-mb needs 0 (no limit) or at least 64";
            return false;
        }
    }
    else if (key == "wall-seconds") return number(1, 3600, c.limits.wallSeconds);
    else if (key == "max-frames") return number(1, 1LL << 32, c.rules.maxFrames);
    else if (key == "max-match-frames") return number(1, 1LL << 32, c.rules.maxMatchFrames);
    else if (key == "build") c.builds.push_back(value);
    else if (key == "build-commit") c.rules.buildCommits.insert(value);
    else if (key == "accept-tuning") c.acceptTuningFile = value;
    else if (key == "today") {
        // Only checked here; the text is kept, and ParseBoardOptions parses it again into the
        // rules at the end.
        if (!ParseDate(value)) {
            message = "--today needs a day as YYYY-MM-DD, not '" + CleanForDisplay(value, 40) + "'";
            return false;
        }
        c.today = value;
    } else {
        needsValue = false;
        if (key == "serve-only") c.verify = false;
        else if (key == "verify-only") c.serve = false;
        else {
            message = "unknown option '--" + CleanForDisplay(key, 40) + "' (see --help)";
            return false;
        }
    }
    return true;
}

// Applies the file's lines in order, stopping at the first bad one; settings from the lines before
// it stay in `c`. `message` should come in empty, since an empty one is how a missing value is
// recognised below.
bool ReadConfigFile(const std::string& path, BoardConfig& c, std::string& message) {
    std::string error;
    const auto text = ReadBoundedText(path, 1 << 20, &error);
    if (!text) {
        message = "cannot read the config file " + CleanForDisplay(path, 120) + ": " + error;
        return false;
    }
    int lineNumber = 0;
    std::size_t at = 0;
    while (at <= text->size()) {
        // The last line may lack its newline: find then gives npos, min turns that into the text's
        // size, and `at` moves one past it, which ends the loop.
        const std::size_t end = std::min(text->find('\n', at), text->size());
        std::string line = text->substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Everything from the first '#' goes before the line is split, so a value cannot contain
        // one.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        line = Trim(line);
        if (line.empty()) continue;
        // The first '=' splits, so "build = a=b" gives the value "a=b". Without any '=' the whole
        // line is the key, as a bare `serve-only` needs.
        const auto equals = line.find('=');
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = equals == std::string::npos ? std::string() : Trim(line.substr(equals + 1));
        bool needsValue = false;
        // "listen =" is accepted as an empty text, while "listen" alone is an error.
        if (!Apply(c, key, value, needsValue, message) || (needsValue && equals == std::string::npos)) {
            if (message.empty()) message = "'" + key + "' needs a value";
            message = CleanForDisplay(path, 120) + ":" + std::to_string(lineNumber) + ": " + message;
            return false;
        }
    }
    return true;
}
}  // namespace

// The defaults and limits quoted here are plain text, not taken from BoardConfig or Apply, so a
// change there must be repeated here.
std::string BoardHelp() {
    return R"(tiltyard-board: the daily challenge's board. Takes entries with their replays, proves each by
playing it with the game's own replay, and answers the day's board.

  tiltyard-board [--config FILE] [OPTION VALUE]...
  tiltyard-board backup SQLITE-FILE OUT-FILE   a consistent copy while the board runs
  tiltyard-board migrate --database URL        brings the schema up to date and exits

Options (each also a `key = value` line of the config file; the command line wins):
  --listen ADDR            address to listen on (default 127.0.0.1)
  --port N                 port (default 8787; 0 picks a free one)
  --port-file FILE         write the port in use to FILE once listening
  --database URL           sqlite:PATH (default sqlite:tiltyard-board.db) or postgresql://...
  --workers N              verifying processes run at once (default 1; 0 with --serve-only)
  --serve-only             answer HTTP, verify nothing (verifiers run elsewhere)
  --verify-only            verify entries from the database, answer no HTTP
  --verifier PROGRAM       the tiltyard program whose --replay proves entries
                           (default: the one beside this program, else /usr/games/tiltyard)
  --build ID               also accept replays of build ID (its gameVersion); repeatable.
                           The verifier's own build is always accepted
  --build-commit COMMIT    also accept every build of that source commit (a page's and a
                           desktop's of one commit differ only in their program hash)
  --page-origin ORIGIN     the page's origin (https://example.org), the only one CORS allows
  --static DIR             also serve the files of DIR at /
  --max-replay-bytes N     largest replay taken (default 4194304)
  --submits-per-minute N   entries one address may send a minute (default 10)
  --reads-per-minute N     board reads one address may make a minute (default 600)
  --cpu-seconds N          CPU time one replay may use (default 20)
  --memory-mb N            address space of one replay's process (default 1024; 0 none,
                           for builds under AddressSanitizer)
  --wall-seconds N         wall-clock time one replay may take (default 60)
  --lease-seconds N        an entry whose verifier went silent this long is taken again (default 120)
  --max-frames N           frames a recording may have (default 72000)
  --max-match-frames N     frames from the match's start (default 36000)
  --accept-tuning FILE     also accept replays played with exactly this tuning (a test day)
  --today YYYY-MM-DD       take this day as today (tests)
  --config FILE            read settings from FILE first
  --help                   this text

HTTP:
  POST /api/daily/DATE/entries     {"name","player","replay"} -> {"id","status":"queued"}
  GET  /api/daily/DATE/entries/ID  the entry's status, reason, place and verified figures
  GET  /api/daily/DATE/top?n=N     the day's board, best first (n 1..100, default 10)
  GET  /api/daily/DATE/around/ID?n=N  the entry and up to N above and below it (default 2)
  GET  /health                     {"status":"ok", "waiting": N} or 503

Logs are JSON lines on standard error. Exit codes: 0 stopped by SIGTERM or SIGINT; 1 the
database or the port could not be opened; 2 a bad option or config file.
)";
}

// Returns -1 when the program should go on with `c`, otherwise the exit code: 0 with the help in
// `message`, 2 with the error.
int ParseBoardOptions(int argc, char** argv, BoardConfig& c, std::string& message) {
    // Emptied so that, after both passes, an empty name means nobody chose a verifier and the
    // search is needed.
    c.limits.program.clear();
    // The config file first, wherever --config stands, so the command line wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--config" && !ReadConfigFile(argv[i + 1], c, message)) return 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            message = BoardHelp();
            return 0;
        }
        if (arg == "--config") {
            ++i;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            message = "unexpected argument '" + CleanForDisplay(arg, 40) + "' (see --help)";
            return 2;
        }
        bool needsValue = false;
        const std::string key = arg.substr(2);
        // Whatever follows is passed along before it is known whether the key uses it; a switch
        // ignores it, and it is then read as the next option.
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (!Apply(c, key, value, needsValue, message)) return 2;
        if (needsValue) {
            if (i + 1 >= argc) {
                message = arg + " needs a value";
                return 2;
            }
            ++i;
        }
    }
    if (c.limits.program.empty()) c.limits.program = DefaultVerifier();
    if (!c.serve && !c.verify) {
        message = "--serve-only and --verify-only leave nothing to do";
        return 2;
    }
    // Overrides any `workers` setting, whichever source gave it.
    if (!c.verify) c.workers = 0;
    if (!c.today.empty()) c.rules.today = ParseDate(c.today);
    // Read only now, so that if several were named just the last file is opened.
    if (!c.acceptTuningFile.empty()) {
        std::string error;
        auto tuning = ReadJsonFile(c.acceptTuningFile, {1 << 20, 16}, &error);
        if (!tuning) {
            message = "--accept-tuning: " + error;
            return 2;
        }
        c.rules.acceptedTuning = std::move(*tuning);
    }
    return -1;
}

}  // namespace tiltyard::board
