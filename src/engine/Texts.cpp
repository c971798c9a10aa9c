/*
 * Looks up the game's text by id in the language in use and writes numbers, ordinals and dates the
 * way that language does. Catalogues are parsed on first need under one mutex and not changed
 * afterwards, so a lookup reads them through atomic pointers without locking once they are loaded.
 * An id with no text in the chosen language falls back to English, then to the id itself.
 * References handed out stay valid because replaced catalogues are retired, not freed.
 */
#include "engine/Texts.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Resources.h"

namespace tiltyard {
// The catalogues packed into the engine (resources/texts/*.json), named by language code.
std::span<const PackedResource> TextCataloguesPacked();

namespace {
// "en" must stay in this table: loading and the fallback look it up with at(). Codes are lower
// case because LanguageForLocale compares against lowered letters. A new language also needs a
// case in FormOf unless it writes numbers as English does.
constexpr TextLanguage kLanguages[] = {
    {"en", "English"},
    {"es", "Español"},
    {"de", "Deutsch"},
};

// How a language writes numbers and dates.
struct NumberForm {
    const char* group;    // between thousands
    const char* decimal;  // before the fraction
    int groupFrom;        // the fewest digits that are grouped
};
// 1234 becomes "1234" in Spanish, "1.234" in German and "1,234" in English, which is also the form
// for an unknown code.
NumberForm FormOf(std::string_view code) {
    if (code == "es") return {".", ",", 5};  // Spanish leaves four digits ungrouped
    if (code == "de") return {".", ",", 4};
    return {",", ".", 4};
}

using Catalogue = std::map<std::string, std::string, std::less<>>;

struct Catalogues {
    // Holds an entry for each language in kLanguages, an empty one if its text was missing or
    // malformed, so at() on a listed code cannot throw.
    std::map<std::string, Catalogue, std::less<>> byCode;
    std::map<std::string, std::string, std::less<>> errors;
    std::vector<std::string> englishKeys;
};

// Guards the plain variables below and each change to the two atomic pointers. It is not
// recursive: Load and Ensure expect it held, while Tr, CurrentLanguage and the formatters take it
// themselves and must not be called under it.
std::mutex mutex;
std::vector<std::pair<std::string, std::string>> overrides;  // code -> JSON text, for tests
std::shared_ptr<const Catalogues> loaded;
std::atomic<const Catalogue*> current{nullptr};
std::atomic<const Catalogue*> english{nullptr};
std::string currentCode = "en";
std::set<std::string, std::less<>> unknownIds;  // kept so a missing id's text has an address

// On failure `into` may already hold the keys read before the bad one; Load clears it. Parsing
// runs with exceptions off, so broken JSON comes back as a discarded value.
bool Read(std::string_view text, Catalogue& into, std::string& error) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
            error = "\"" + key + "\" is not a string";
            return false;
        }
        into.emplace(key, value.get<std::string>());
    }
    return true;
}

std::shared_ptr<const Catalogues> Load() {
    auto all = std::make_shared<Catalogues>();
    auto source = [&](std::string_view code) -> std::optional<std::string_view> {
        for (const auto& [c, text] : overrides)
            if (c == code) return std::string_view(text);
        // Once there are overrides the packed catalogues are ignored altogether, so a language
        // without an override counts as having no catalogue.
        if (!overrides.empty()) return std::nullopt;
        for (const PackedResource& r : TextCataloguesPacked())
            if (code == r.name) return std::string_view(reinterpret_cast<const char*>(r.data), r.size);
        return std::nullopt;
    };
    for (const TextLanguage& language : kLanguages) {
        Catalogue catalogue;
        std::string error;
        const auto text = source(language.code);
        if (!text)
            error = "no catalogue";
        else if (!Read(*text, catalogue, error))
            catalogue.clear();
        if (!error.empty()) all->errors.emplace(std::string(language.code), error);
        all->byCode.emplace(std::string(language.code), std::move(catalogue));
    }
    for (const auto& [key, text] : all->byCode.at("en")) all->englishKeys.push_back(key);
    return all;
}

// Loads the catalogues once; callers hold the lock.
const Catalogues& Ensure() {
    if (!loaded) {
        loaded = Load();
        // Set before `current`, because Tr takes a non-null `current` as proof that both pointers
        // are ready.
        english = &loaded->byCode.at("en");
        current = &loaded->byCode.at(currentCode);
    }
    return *loaded;
}

const std::string* Find(const Catalogue* catalogue, std::string_view id) {
    if (!catalogue) return nullptr;
    const auto it = catalogue->find(id);
    return it == catalogue->end() ? nullptr : &it->second;
}

// The search goes on after the inserted value, so a value containing its own mark cannot loop
// forever. Names are filled in order, so a mark inside an earlier value is still replaced by a
// later one.
std::string Fill(std::string text, TextValues values) {
    for (const auto& [name, value] : values) {
        std::string mark(1, '{');
        mark.append(name).push_back('}');
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

// Takes bare digits without a sign. For "1234567" a separator goes in before index 1 (6 digits
// left) and index 4 (3 left), giving "1,234,567"; the i > 0 test keeps "123456" from starting with
// one.
std::string Grouped(const std::string& digits, const NumberForm& form) {
    if (static_cast<int>(digits.size()) < form.groupFrom) return digits;
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += form.group;
        out += digits[i];
    }
    return out;
}
}  // namespace

std::span<const TextLanguage> TextLanguages() { return kLanguages; }

const std::string& Tr(std::string_view id) {
    const Catalogue* in = current.load();
    if (!in) {
        std::lock_guard lock(mutex);
        Ensure();
        in = current.load();
    }
    if (const std::string* text = Find(in, id)) return *text;
    if (const std::string* text = Find(english.load(), id)) return *text;
    std::lock_guard lock(mutex);
    // Set nodes do not move, so the reference survives later inserts, and asking again for the
    // same id returns the same string.
    return *unknownIds.emplace(id).first;
}

// An unknown code leaves `in` null, which Find accepts, so the English text is used.
const std::string& TrIn(std::string_view code, std::string_view id) {
    const Catalogue* in = nullptr;
    {
        std::lock_guard lock(mutex);
        const Catalogues& all = Ensure();
        if (const auto found = all.byCode.find(code); found != all.byCode.end()) in = &found->second;
    }
    if (const std::string* text = Find(in, id)) return *text;
    if (const std::string* text = Find(english.load(), id)) return *text;
    std::lock_guard lock(mutex);
    return *unknownIds.emplace(id).first;
}

std::string Tr(std::string_view id, TextValues values) { return Fill(Tr(id), values); }

// Only exactly 1 takes ".one"; 0 and negative counts take ".other". {n} is filled first, with the
// grouped count, so an "n" in `values` cannot replace it.
std::string TrCount(std::string_view id, long long count, TextValues values) {
    const std::string key = std::string(id) + (count == 1 ? ".one" : ".other");
    return Fill(Fill(Tr(key), {{"n", FormatInteger(count)}}), values);
}

bool HasText(std::string_view id) {
    std::lock_guard lock(mutex);
    return Find(&Ensure().byCode.at("en"), id) != nullptr;
}

std::string_view CurrentLanguage() {
    std::lock_guard lock(mutex);
    return currentCode;
}

// An unlisted code selects English. The returned view points into the constant table, not at the
// caller's string.
std::string_view UseLanguage(std::string_view code) {
    std::lock_guard lock(mutex);
    std::string_view chosen = "en";
    for (const TextLanguage& language : kLanguages)
        if (language.code == code) chosen = language.code;
    currentCode = std::string(chosen);
    current = &Ensure().byCode.at(currentCode);
    return chosen;
}

// "es_MX.UTF-8" is cut to "es" and "DE-at" to "DE", which matches "de" because | 0x20 lowers ASCII
// letters. "C" matches nothing and gives English.
std::string_view LanguageForLocale(std::string_view locale) {
    const std::size_t end = locale.find_first_of("_-.@");
    const std::string_view part = locale.substr(0, end);
    for (const TextLanguage& language : kLanguages) {
        if (part.size() != language.code.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < part.size(); ++i)
            same = same && (part[i] | 0x20) == language.code[i];
        if (same) return language.code;
    }
    return "en";
}

std::string SystemLocale() {
    // The first variable that is set and not empty wins, in the POSIX order of precedence.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

// The setting must equal a listed code exactly; "ES" does not, so the locale decides.
std::string_view ChooseLanguage(std::string_view setting, std::string_view locale) {
    for (const TextLanguage& language : kLanguages)
        if (language.code == setting) return UseLanguage(setting);
    return UseLanguage(LanguageForLocale(locale));
}

std::string FormatInteger(long long value) {
    const NumberForm form = FormOf(CurrentLanguage());
    const bool negative = value < 0;
    // Negating as unsigned keeps the lowest long long defined, since its magnitude does not fit
    // the signed type.
    const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    return (negative ? "-" : "") + Grouped(std::to_string(magnitude), form);
}

std::string FormatDecimal(double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    const NumberForm form = FormOf(CurrentLanguage());
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    const bool negative = !text.empty() && text[0] == '-';
    // The sign is taken off so that Grouped counts digits only: -1234.5 with one decimal becomes
    // "-1.234,5" in German.
    if (negative) text.erase(0, 1);
    const std::size_t dot = text.find('.');
    std::string whole = text.substr(0, dot), fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    // "-0.0" reads as "0.0"
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    return (negative && !zero ? "-" : "") + Grouped(whole, form) + (fraction.empty() ? "" : form.decimal + fraction);
}

std::string FormatOrdinal(int n) {
    // 11 to 13 are tested first, so 112 takes "th" although it ends in 2. Negative remainders
    // match no case and also take "th".
    const int tens = n % 100, last = n % 10;
    const char* key = tens >= 11 && tens <= 13 ? "ordinal.th" : last == 1 ? "ordinal.st" : last == 2 ? "ordinal.nd" : last == 3 ? "ordinal.rd" : "ordinal.th";
    return Tr(key, {{"n", std::to_string(n)}});
}

std::string FormatDate(int year, int month, int day) {
    char y[16], m[8], d[8];
    std::snprintf(y, sizeof y, "%04d", year);
    std::snprintf(m, sizeof m, "%02d", month);
    std::snprintf(d, sizeof d, "%02d", day);
    // The catalogue's pattern sets the order and separators; the parts arrive zero-padded.
    return Tr("date.numeric", {{"year", y}, {"month", m}, {"day", d}});
}

void OverrideTextCatalogues(std::initializer_list<std::pair<std::string_view, std::string_view>> catalogues) {
    std::lock_guard lock(mutex);
    overrides.clear();
    for (const auto& [code, text] : catalogues) overrides.emplace_back(std::string(code), std::string(text));
    // The old catalogues stay alive with any text handed out from them; the next read reloads.
    static std::vector<std::shared_ptr<const Catalogues>> retired;
    if (loaded) retired.push_back(loaded);
    loaded.reset();
    // Reloads at once because Tr reads `current` without looking at `loaded`, and would otherwise
    // go on using the retired catalogue. The chosen language is kept.
    Ensure();
}

std::span<const std::string> TextKeys() {
    std::lock_guard lock(mutex);
    return Ensure().englishKeys;
}

// Compares against the English keys; an empty translation counts as missing. A catalogue that
// failed to parse was cleared, so it reports its error and lists every English key as missing.
CatalogueGaps CheckCatalogue(std::string_view code) {
    std::lock_guard lock(mutex);
    const Catalogues& all = Ensure();
    CatalogueGaps gaps;
    const auto found = all.byCode.find(code);
    if (found == all.byCode.end()) {
        gaps.error = "no catalogue";
        return gaps;
    }
    if (const auto error = all.errors.find(code); error != all.errors.end()) gaps.error = error->second;
    const Catalogue& base = all.byCode.at("en");
    auto add = [](std::string& list, const std::string& key) { list += (list.empty() ? "" : ", ") + key; };
    for (const auto& [key, text] : base)
        if (!found->second.count(key) || found->second.at(key).empty()) add(gaps.missing, key);
    for (const auto& [key, text] : found->second)
        if (!base.count(key)) add(gaps.extra, key);
    return gaps;
}

}  // namespace tiltyard
