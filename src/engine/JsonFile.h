#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tiltyard {

// Every JSON file the game reads goes through here: a regular file or standard input ("-") only,
// at most `maxBytes`, nested at most `maxDepth` deep, and nothing thrown. Errors are one line that
// names the file and the reason.
struct JsonLimits {
    std::size_t maxBytes = 1 << 20;
    int maxDepth = 64;
};

// Why a read failed: the system could not read the file (missing, no permission, an I/O error),
// or it is of a kind the game refuses (not a regular file, too large). The exit codes tell them apart.
enum class ReadFailure { None, CannotRead, Refused };

// The whole text of a regular file or of standard input ("-"), refusing more than `maxBytes`.
// A FIFO, a device or a folder is refused without blocking on it.
std::optional<std::string> ReadBoundedText(const std::string& path, std::size_t maxBytes, std::string* error,
                                           ReadFailure* failure = nullptr);

// Parses `text` as JSON, refusing nesting deeper than `maxDepth` before the parser recurses.
std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, int maxDepth, std::string* error);

// `text` with each number too large for a double (1e400) written as a text ("1e400"), so a
// file with one parses and the value reads as the wrong type instead of the whole file being
// lost; none when there is no such number.
std::optional<std::string> QuoteHugeNumbers(std::string_view text);

// Both of the above; the error starts with `path`.
std::optional<nlohmann::json> ReadJsonFile(const std::string& path, const JsonLimits& limits, std::string* error);

// Checked reads of one field of an object. Each returns false and sets `error` to
// "<field>: <what is wrong>" when the field is there but of the wrong type or out of range;
// a missing field leaves `out` alone and returns true unless `required`.
struct JsonField {
    const nlohmann::json& object;
    std::string* error;

    bool Int(const char* key, long long lo, long long hi, long long& out, bool required = false) const;
    bool Int(const char* key, int lo, int hi, int& out, bool required = false) const;
    // Unsigned 64-bit values (seeds): a negative or fractional number is refused.
    bool Unsigned(const char* key, std::uint64_t& out, bool required = false) const;
    bool Float(const char* key, double lo, double hi, double& out, bool required = false) const;
    bool Float(const char* key, double lo, double hi, float& out, bool required = false) const;
    bool Bool(const char* key, bool& out, bool required = false) const;
    bool String(const char* key, std::size_t maxLength, std::string& out, bool required = false) const;
};

// A JSON number as a whole number in lo..hi: none for a fraction, a non-number or out of range
// (so 1.5, 1e300 and NaN never reach a cast).
std::optional<long long> JsonWholeNumber(const nlohmann::json& value, long long lo, long long hi);

}  // namespace tiltyard
