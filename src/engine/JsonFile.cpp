/*
 * Reads JSON from outside the program under limits on size, nesting and value range, and reports
 * trouble through return values and a one-line message. ReadJsonFile chains the steps:
 * ReadBoundedText fetches the bytes, then ParseBoundedJson checks the depth and parses. JsonField
 * then reads single fields from the parsed object, with JsonWholeNumber deciding what counts as a
 * whole number. An output value is written only once its field has passed the checks, so a failed
 * read leaves the caller's default in place.
 */
#include "engine/JsonFile.h"

#include <cerrno>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tiltyard {
namespace {
// Callers with no use for the message pass null.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

bool ReadUpTo(int fd, std::size_t maxBytes, std::string& content, std::string* error) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            // ReadBoundedText tells a system error from an oversized input by whether errno is
            // set. A leftover EINTR would make a later size refusal look like CannotRead.
            errno = 0;
            continue;
        }
        if (n < 0) {
            SetError(error, std::strerror(errno));
            return false;
        }
        if (n == 0) return true;
        // Tested before appending, so content never grows past the cap: with maxBytes 10, ten
        // bytes pass and the eleventh is refused. This is the only size check standard input gets.
        if (content.size() + static_cast<std::size_t>(n) > maxBytes) {
            SetError(error, "larger than " + std::to_string(maxBytes) + " bytes");
            return false;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

// The deepest nesting of arrays and objects, counted outside strings; stops counting past `limit`.
int NestingDepth(std::string_view text, int limit) {
    // Brackets inside strings don't nest, so strings and their escapes are tracked: {"a":"[["} has
    // depth 1, while {"a":[1]} has depth 2. An escaped quote doesn't end the string.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // One level past the limit is enough for the caller to refuse, so the rest of a long
            // text isn't scanned.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

std::string Where(const char* key, const std::string& what) { return std::string(key) + ": " + what; }
}  // namespace

std::optional<std::string> ReadBoundedText(const std::string& path, std::size_t maxBytes, std::string* error,
                                           ReadFailure* failure) {
    auto failed = [&](ReadFailure why) {
        if (failure) *failure = why;
        return std::nullopt;
    };
    if (failure) *failure = ReadFailure::None;
    std::string content;
    // Past the cap is refused; a read error is one the system could not do.
    auto readAll = [&](int fd) {
        // Cleared first, because the line after ReadUpTo reads errno: still 0 after a failure
        // means the cap was hit, not that the system failed.
        errno = 0;
        if (ReadUpTo(fd, maxBytes, content, error)) return true;
        if (failure) *failure = errno ? ReadFailure::CannotRead : ReadFailure::Refused;
        return false;
    };
    if (path == "-") {
        if (!readAll(STDIN_FILENO)) return std::nullopt;
        return content;
    }
    // O_NONBLOCK: opening a FIFO with no writer must not hang the launch.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetError(error, std::strerror(errno));
        return failed(ReadFailure::CannotRead);
    }
    struct stat st {};
    // Checked on the open descriptor rather than the path, so the file examined is the very one
    // read below, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        SetError(error, folder ? "it is a folder" : "not a regular file");
        return failed(ReadFailure::Refused);
    }
    // A size known to be over the cap is refused without reading. ReadUpTo still counts, since a
    // file can grow after this check or report size 0, as those under /proc do.
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        SetError(error, "larger than " + std::to_string(maxBytes) + " bytes");
        return failed(ReadFailure::Refused);
    }
    // O_NONBLOCK was needed only for the open; the reads go back to ordinary blocking mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const bool ok = readAll(fd);
    ::close(fd);
    if (!ok) return std::nullopt;
    return content;
}

std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, int maxDepth, std::string* error) {
    if (NestingDepth(text, maxDepth) > maxDepth) {
        SetError(error, "nested deeper than " + std::to_string(maxDepth) + " levels");
        return std::nullopt;
    }
    // The last argument turns exceptions off: bad text comes back as a discarded value, tested
    // next.
    nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        SetError(error, "not valid JSON");
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> QuoteHugeNumbers(std::string_view text) {
    std::string out;
    bool changed = false, inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out.push_back(c);
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            ++i;
            continue;
        }
        if (c == '"') inString = true;
        if (c == '-' || (c >= '0' && c <= '9')) {
            // Takes the longest run of characters a number could hold, without checking its
            // grammar. A malformed run such as 1-2 is copied unchanged and left for the parser to
            // reject.
            std::size_t end = i + 1;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == 'e' ||
                                         text[end] == 'E' || text[end] == '+' || text[end] == '-'))
                ++end;
            // strtod needs a terminated string, which a view doesn't promise.
            const std::string number(text.substr(i, end - i));
            char* stop = nullptr;
            const double value = std::strtod(number.c_str(), &stop);
            // Quoted only if strtod used the whole run and overflowed: [1e400, 2] becomes
            // ["1e400", 2]. A number too small for a double, such as 1e-400, is finite and stays
            // as it is.
            if (stop == number.c_str() + number.size() && !std::isfinite(value)) {
                out += "\"" + number + "\"";
                changed = true;
            } else {
                out += number;
            }
            i = end;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    if (!changed) return std::nullopt;
    return out;
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& path, const JsonLimits& limits, std::string* error) {
    std::string why;
    const auto text = ReadBoundedText(path, limits.maxBytes, &why);
    if (!text) {
        SetError(error, path + ": " + why);
        return std::nullopt;
    }
    auto parsed = ParseBoundedJson(*text, limits.maxDepth, &why);
    if (!parsed) SetError(error, path + ": " + why);
    return parsed;
}

std::optional<long long> JsonWholeNumber(const nlohmann::json& value, long long lo, long long hi) {
    // This branch must come first: is_number_integer is also true for unsigned values, and one
    // above the long long range would come out wrong through get<long long>.
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        // A negative hi would turn into a huge unsigned number in the cast and let everything
        // through, so it is ruled out first.
        if (hi < 0 || u > static_cast<unsigned long long>(hi)) return std::nullopt;
        const auto v = static_cast<long long>(u);
        if (v < lo) return std::nullopt;
        return v;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<long long>();
        if (v < lo || v > hi) return std::nullopt;
        return v;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // A float without a fraction is accepted: 3.0 and 1e3 read as 3 and 1000, while 1.5 is
        // refused.
        if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) return std::nullopt;
        // 2^63 rounds up as a double; the range check above lets it through only when hi is near it.
        if (d >= 9223372036854775807.0) return std::nullopt;
        return static_cast<long long>(d);
    }
    return std::nullopt;
}

bool JsonField::Int(const char* key, long long lo, long long hi, long long& out, bool required) const {
    // find gives end() when the value isn't an object, so every field of it reads as missing. A
    // field that is present but null isn't missing: it fails the type check.
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) SetError(error, Where(key, "missing"));
        return !required;
    }
    const auto v = JsonWholeNumber(*it, lo, hi);
    if (!v) {
        SetError(error, Where(key, "needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                       ", not " + it->dump().substr(0, 40)));
        return false;
    }
    out = *v;
    return true;
}

bool JsonField::Int(const char* key, int lo, int hi, int& out, bool required) const {
    // Starts from the current out, so a missing optional field writes the same value back. The int
    // bounds guarantee that the narrowing below loses nothing.
    long long v = out;
    if (!Int(key, static_cast<long long>(lo), static_cast<long long>(hi), v, required)) return false;
    out = static_cast<int>(v);
    return true;
}

bool JsonField::Unsigned(const char* key, std::uint64_t& out, bool required) const {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) SetError(error, Where(key, "missing"));
        return !required;
    }
    if (it->is_number_unsigned()) {
        out = it->get<std::uint64_t>();
        return true;
    }
    // Parsed non-negative integers are already unsigned; this takes signed ones from a value built
    // in code. Unlike Int, a float such as 3.0 is refused.
    if (it->is_number_integer() && it->get<long long>() >= 0) {
        out = static_cast<std::uint64_t>(it->get<long long>());
        return true;
    }
    SetError(error, Where(key, "needs a whole number from 0 to 18446744073709551615, not " + it->dump().substr(0, 40)));
    return false;
}

bool JsonField::Float(const char* key, double lo, double hi, double& out, bool required) const {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) SetError(error, Where(key, "missing"));
        return !required;
    }
    // Integers count as numbers here, so 2 reads as 2.0. NaN would slip past both range
    // comparisons, hence the separate finite test.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi) {
        // dump writes a bound in its short form, 0.5 where std::to_string would give 0.500000.
        SetError(error, Where(key, "needs a number from " + nlohmann::json(lo).dump() + " to " + nlohmann::json(hi).dump() +
                                       ", not " + it->dump().substr(0, 40)));
        return false;
    }
    out = it->get<double>();
    return true;
}

bool JsonField::Float(const char* key, double lo, double hi, float& out, bool required) const {
    double v = out;
    if (!Float(key, lo, hi, v, required)) return false;
    out = static_cast<float>(v);
    return true;
}

bool JsonField::Bool(const char* key, bool& out, bool required) const {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) SetError(error, Where(key, "missing"));
        return !required;
    }
    if (!it->is_boolean()) {
        SetError(error, Where(key, "needs true or false, not " + it->dump().substr(0, 40)));
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool JsonField::String(const char* key, std::size_t maxLength, std::string& out, bool required) const {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) SetError(error, Where(key, "missing"));
        return !required;
    }
    if (!it->is_string()) {
        SetError(error, Where(key, "needs a text, not " + it->dump().substr(0, 40)));
        return false;
    }
    // Looks at the text in place, so one that is too long is refused without being copied.
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > maxLength) {
        SetError(error, Where(key, "longer than " + std::to_string(maxLength) + " characters"));
        return false;
    }
    out = s;
    return true;
}

}  // namespace tiltyard
