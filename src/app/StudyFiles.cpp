/*
 * Reads back what a study left on disk and passes it on only when its fields have the expected
 * types and ranges. The header goes from ReadStudyFile through a size-bound read and a depth-bound
 * parse to CheckStudyFile, which copies the checked fields out. Rows come one at a time: RowsFile
 * opens the file and hands out lines, and ParseRow parses a line and has CheckRow judge it. The
 * functions that open files also set a code on failure: 1 when the system could not open or read,
 * 2 when the file's kind or content is wrong.
 */
#include "app/StudyFiles.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/CleanText.h"

namespace tiltyard::app {
namespace {
// 16 MiB, for the header file as a whole; rows are bounded per line instead, by kMaxLine.
constexpr std::size_t kStudyFileBytes = 16 << 20;
constexpr int kStudyFileDepth = 16;
constexpr int kRowDepth = 16;
// Slots, scores and counts of one match; far past any match, short of any overflow.
constexpr long long kMostInRow = 1LL << 40;

// Fills out before the range is judged, so its values count only when this returns true.
bool Seeds(const nlohmann::json& document, const char* key, SeedRange& out, std::string& error) {
    const auto it = document.find(key);
    if (it == document.end() || !it->is_object()) {
        error = std::string(key) + ": needs an object with first and last";
        return false;
    }
    std::string why;
    // The field reader writes its reason into why, and the key is put in front, so the message
    // names the full path, such as "seeds." and then the reason.
    const JsonField f{*it, &why};
    if (!f.Unsigned("first", out.first, true) || !f.Unsigned("last", out.last, true)) {
        error = std::string(key) + "." + why;
        return false;
    }
    if (out.first > out.last || !CountableSeeds(out)) {
        error = std::string(key) + ": not a range of seeds a study can play";
        return false;
    }
    return true;
}

// "K/N" with 1 <= K <= N.
bool ShardText(const std::string& s) {
    const auto slash = s.find('/');
    // At most 12 characters leaves at most 10 digits on either side of the slash, which a 64-bit
    // long holds, so stol below cannot throw. The digit loop also refuses a second slash. "3/8"
    // passes; "0/4" and "5/4" fail the last test.
    if (slash == std::string::npos || slash == 0 || slash + 1 == s.size() || s.size() > 12) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i != slash && (s[i] < '0' || s[i] > '9')) return false;
    const long k = std::stol(s.substr(0, slash)), n = std::stol(s.substr(slash + 1));
    return k >= 1 && k <= n;
}

// A whole number (or a number, or a text) when the key is there at all.
bool WholeIfThere(const nlohmann::json& object, const char* key, long long lo, long long hi, std::string* why) {
    const auto it = object.find(key);
    if (it == object.end() || JsonWholeNumber(*it, lo, hi)) return true;
    // The replace handler matters: by default dump throws on a string that is not valid UTF-8, and
    // a bad value would then end the program instead of giving a reason.
    if (why) *why = std::string(key) + ": needs a whole number, not " + CleanForDisplay(it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 40);
    return false;
}
bool NumberIfThere(const nlohmann::json& object, const char* key, std::string* why) {
    const auto it = object.find(key);
    // The type is tested before get, which throws on a value that is not a number.
    if (it == object.end() || (it->is_number() && std::isfinite(it->get<double>()))) return true;
    if (why) *why = std::string(key) + ": needs a number";
    return false;
}
bool TextIfThere(const nlohmann::json& object, const char* key, std::string* why) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_string()) return true;
    if (why) *why = std::string(key) + ": needs a text";
    return false;
}
bool Rider(const nlohmann::json& r, const char* where, bool slotAndScore, std::string* why) {
    std::string inner;
    bool ok = r.is_object();
    // The two contains tests are needed because WholeIfThere accepts a missing key. A slot of -1
    // is allowed.
    if (ok && slotAndScore)
        ok = r.contains("slot") && r.contains("score") && WholeIfThere(r, "slot", -1, kMostInRow, &inner) &&
             WholeIfThere(r, "score", -kMostInRow, kMostInRow, &inner);
    if (ok)
        for (const char* key : {"knockOuts", "knockedOut", "longestStreak", "length"})
            ok = ok && WholeIfThere(r, key, 0, kMostInRow, &inner);
    ok = ok && NumberIfThere(r, "timeAlive", &inner);
    for (const char* key : {"name", "breed", "colour"}) ok = ok && TextIfThere(r, key, &inner);
    // An empty inner means that no single field was at fault: the value is no object, or slot or
    // score is missing. Otherwise the message reads like "winner.score: needs a whole number, not
    // ...". Each check runs only while ok holds, so inner keeps the first failure.
    if (!ok && why) *why = std::string(where) + (inner.empty() ? ": needs an object with its slot and score" : "." + inner);
    return ok;
}
}  // namespace

bool CountableSeeds(const SeedRange& seeds) {
    // The order is tested first because the unsigned subtraction wraps: 5..3 would give a huge
    // difference. The strict bound leaves room for the count, last - first + 1, in a long: 1..10
    // differs by 9 and counts 10.
    return seeds.first <= seeds.last && seeds.last - seeds.first < static_cast<std::uint64_t>(LONG_MAX);
}

bool CheckStudyFile(const nlohmann::json& document, StudyFile& out, std::string& error) {
    if (!document.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Starts from defaults, so optional fields that are absent keep no value from an earlier use
    // of out. After a failure out may be partly filled.
    out = StudyFile{};
    out.document = document;
    const JsonField f{document, &error};
    if (!f.Int("schemaVersion", 0, 1 << 20, out.schemaVersion, true) || !f.String("buildId", 200, out.buildId) ||
        !f.String("commit", 200, out.commit) || !f.String("programHash", 200, out.programHash) ||
        !f.String("startedAt", 64, out.startedAt) || !f.Bool("complete", out.complete))
        return false;
    if (const auto it = document.find("options"); it != document.end()) {
        if (!it->is_object()) {
            error = "options: needs an object";
            return false;
        }
        std::string why;
        // Read for its type alone; the value is not kept.
        bool plots = true;
        const JsonField o{*it, &why};
        if (!o.Int("jobs", 0, 4096, out.jobs) || !o.Bool("plots", plots)) {
            error = "options." + why;
            return false;
        }
    }
    // A null shard counts the same as none.
    if (const auto it = document.find("shard"); it != document.end() && !it->is_null()) {
        if (!it->is_string() || !ShardText(it->get<std::string>())) {
            error = "shard: needs null or a text K/N";
            return false;
        }
        out.shard = it->get<std::string>();
    }
    if (const auto it = document.find("tuning"); it != document.end()) {
        if (!it->is_null() && !it->is_object()) {
            error = "tuning: needs null or an object";
            return false;
        }
        out.tuning = *it;
    }
    if (const auto it = document.find("failedSeeds"); it != document.end() && !it->is_array()) {
        error = "failedSeeds: needs a list";
        return false;
    }
    return Seeds(document, "seeds", out.seeds, error) && Seeds(document, "study", out.whole, error);
}

bool ReadStudyFile(const std::string& path, StudyFile& out, std::string& error, int& code) {
    std::string why;
    ReadFailure failure = ReadFailure::None;
    const auto text = ReadBoundedText(path, kStudyFileBytes, &why, &failure);
    // Set before the text is looked at, so a bad parse already carries 2. The code means something
    // only when the function returns false.
    code = failure == ReadFailure::CannotRead ? 1 : 2;
    if (!text) {
        error = why;
        return false;
    }
    auto parsed = ParseBoundedJson(*text, kStudyFileDepth, &why);
    if (!parsed) {
        error = why;
        return false;
    }
    code = 2;
    return CheckStudyFile(*parsed, out, error);
}

bool CheckRow(const nlohmann::json& row, std::string* why) {
    auto fail = [&](const std::string& what) {
        if (why) *why = what;
        return false;
    };
    if (!row.is_object()) return fail("not an object");
    const auto seed = row.find("seed");
    // The JSON parser stores a whole number from 0 up as unsigned, so -1 and 1.0 fail here. A row
    // built in memory from a signed int fails too, even if its value is positive.
    if (seed == row.end() || !seed->is_number_unsigned()) return fail("seed: needs a whole number from 0");
    const auto winner = row.find("winner");
    if (winner == row.end() || !Rider(*winner, "winner", true, why)) return false;
    const auto streak = row.find("longestStreak");
    if (streak == row.end() || !streak->is_object() || !WholeIfThere(*streak, "length", 0, kMostInRow, why) ||
        !WholeIfThere(*streak, "slot", -1, kMostInRow, why))
        return streak == row.end() || !streak->is_object() ? fail("longestStreak: needs an object") : false;
    if (const auto riders = row.find("riders"); riders != row.end()) {
        if (!riders->is_array()) return fail("riders: needs a list");
        for (const auto& r : *riders)
            if (!Rider(r, "riders[]", true, why)) return false;
    }
    for (const char* key : {"knockOuts", "pointsMoved", "propsAtStart", "propsLeft", "winnerMargin"})
        if (!WholeIfThere(row, key, -kMostInRow, kMostInRow, why)) return false;
    // NumberIfThere has to pass before the range test below, whose get would throw on a text.
    if (!WholeIfThere(row, "schemaVersion", 0, 1 << 20, why) || !NumberIfThere(row, "seconds", why)) return false;
    // The lab samples a match every few seconds of its length: no match lasts anywhere near this.
    if (const auto it = row.find("seconds"); it != row.end() && (it->get<double>() < 0 || it->get<double>() > 1e6)) {
        if (why) *why = "seconds: out of range";
        return false;
    }
    for (const char* key : {"smashes", "upgrades"})
        if (const auto it = row.find(key); it != row.end() && !it->is_array()) return fail(std::string(key) + ": needs a list");
    return true;
}

std::optional<nlohmann::json> ParseRow(std::string_view line, std::string* why) {
    std::string error;
    auto row = ParseBoundedJson(line, kRowDepth, &error);
    if (!row) {
        if (why) *why = error;
        return std::nullopt;
    }
    // A row that gets through has an unsigned seed, a winner with slot and score, and a
    // longestStreak object. The other keys may be absent, so look them up with find.
    if (!CheckRow(*row, why)) return std::nullopt;
    return row;
}

RowsFile::~RowsFile() {
    if (file_) std::fclose(file_);
}

bool RowsFile::Open(const std::string& path, std::string& error, int& code) {
    // O_NONBLOCK: a FIFO in a part's folder must not hang the merge.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        code = 1;
        return false;
    }
    // Checks the open descriptor, not the path, so the file judged is the file read. Zeroed first,
    // so that a failed fstat does not look like a folder.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
        code = 2;
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // From here the stream owns the descriptor and the destructor's fclose closes both. If fdopen
    // fails, the descriptor is still ours, and errno is read before close can change it.
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        error = std::strerror(errno);
        code = 1;
        ::close(fd);
        return false;
    }
    return true;
}

bool RowsFile::NextLine(std::string& line) {
    line.clear();
    if (!file_) return false;
    bool any = false, tooLong = false;
    // c is an int so that a byte 0xFF is not taken for EOF.
    for (int c; (c = std::getc(file_)) != EOF;) {
        any = true;
        if (c == '\n') break;
        // An overlong line is read on to its newline without being stored, so memory stays bounded
        // and the next call starts on a fresh line.
        if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
        else tooLong = true;
    }
    if (tooLong) line.clear();  // an empty line is never a row
    // True for a blank line and for a last line without a newline: "a\n\nb" gives "a", "", "b",
    // then false.
    return any;
}

}  // namespace tiltyard::app
