#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tiltyard {

// Every text a player reads comes from one catalogue a language, keyed by id
// (resources/texts/<code>.json, packed into the binary). English is the catalogue every other
// one is checked against; a key missing from the language in use reads the English text, and
// a key no catalogue has reads as the id itself, so a slip shows on screen instead of crashing.
//
// A text may hold placeholders, {name}, filled by Tr's values; counted texts have two keys,
// "<id>.one" and "<id>.other", and {n} is the count written the language's way.
//
// The report, the lab's files and the log stay in English whatever the language.

struct TextLanguage {
    std::string_view code;  // "en", "es", "de": the catalogue's file name and the setting's value
    std::string_view name;  // the language's own name for itself, as the Language button shows it
};
// The languages with a catalogue, English first.
std::span<const TextLanguage> TextLanguages();

using TextValues = std::initializer_list<std::pair<std::string_view, std::string>>;

// The text of `id` in the language in use.
const std::string& Tr(std::string_view id);
// The text of `id` in the language with this code, whatever the language in use.
const std::string& TrIn(std::string_view code, std::string_view id);
// The same with each {name} replaced by its value; a placeholder without a value stays as written.
std::string Tr(std::string_view id, TextValues values);
// "<id>.one" for a count of 1, "<id>.other" otherwise, with {n} the count and the other values.
std::string TrCount(std::string_view id, long long count, TextValues values = {});
// Whether the English catalogue has `id` (for code that falls back to a text of its own).
bool HasText(std::string_view id);

// The language in use ("en" until one is chosen).
std::string_view CurrentLanguage();
// Uses the language with this code; an unknown code uses English. Returns the code in use.
std::string_view UseLanguage(std::string_view code);
// The catalogue's code for a locale name ("es_ES.UTF-8", "de-AT", "de"): the language part
// when a catalogue has it, otherwise "en".
std::string_view LanguageForLocale(std::string_view locale);
// The process's locale name for messages: LC_ALL, then LC_MESSAGES, then LANG (the first set).
std::string SystemLocale();
// The setting that chooses the language: a code, or empty (or absent) to follow the locale.
inline constexpr std::string_view kLanguageSetting = "Language";
// Uses the setting's language when it names one, otherwise the locale's.
std::string_view ChooseLanguage(std::string_view setting, std::string_view locale);

// Numbers and dates the way the language in use writes them.
std::string FormatInteger(long long value);             // 12,345 / 12.345
std::string FormatDecimal(double value, int decimals);  // 3.5 / 3,5
std::string FormatOrdinal(int n);                       // 1st / 1.º / 1.
std::string FormatDate(int year, int month, int day);   // 2027-01-04 / 04/01/2027 / 04.01.2027

// For tests: replaces the catalogues (code -> JSON text); an empty list restores the packed ones.
void OverrideTextCatalogues(std::initializer_list<std::pair<std::string_view, std::string_view>> catalogues);
// Every key of the English catalogue, and the keys a language has that English lacks or lacks itself.
std::span<const std::string> TextKeys();
struct CatalogueGaps {
    std::string missing;  // keys English has and this catalogue lacks, comma-separated
    std::string extra;    // keys this catalogue has and English lacks
    std::string error;    // why the catalogue did not read as a flat JSON object of strings
};
CatalogueGaps CheckCatalogue(std::string_view code);

}  // namespace tiltyard
