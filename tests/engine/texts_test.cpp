/*
 * Checks text lookup, plural counts, the choice of language and the written form of numbers and
 * dates. The current language and the catalogue override are shared state that outlives a call, so
 * a language has to be selected before a text is read, and the fixture resets both for the next
 * test. One test walks the packed catalogues, the next replaces them with small ones of its own,
 * and the last two run tables of cases.
 */
#include <cctype>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Texts.h"

namespace tiltyard {
namespace {

// Restores English and the packed catalogues whatever a test chose.
struct TextsTest : ::testing::Test {
    void SetUp() override { UseLanguage("en"); }
    void TearDown() override {
        // The override goes first, so English is then selected from the packed catalogues and not
        // from a test's own.
        OverrideTextCatalogues({});
        UseLanguage("en");
    }
};

// Names come back with their braces. A set ignores order and repeats, so a translation may move a
// placeholder or use it twice and still match the English.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> names;
    // A placeholder is a brace, letters only, a brace.
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
        if (end > open + 1 && end < text.size() && text[end] == '}') names.insert(text.substr(open, end - open + 1));
    }
    return names;
}

TEST_F(TextsTest, EveryCatalogueHasEveryKeyWithTheSamePlaceholders) {
    // With no keys the inner loop below would pass without comparing anything.
    ASSERT_FALSE(TextKeys().empty());
    for (const TextLanguage& language : TextLanguages()) {
        const CatalogueGaps gaps = CheckCatalogue(language.code);
        EXPECT_EQ(gaps.error, "") << language.code;
        EXPECT_EQ(gaps.missing, "") << language.code << " lacks these (or has them empty)";
        EXPECT_EQ(gaps.extra, "") << language.code << " has these that English does not";
        for (const std::string& key : TextKeys()) {
            // Tr reads the current language, so the English text is copied out before the switch
            // to the language under test.
            UseLanguage("en");
            const std::string english = Tr(key);
            UseLanguage(language.code);
            EXPECT_EQ(Placeholders(Tr(key)), Placeholders(english)) << language.code << " " << key;
        }
    }
}

TEST_F(TextsTest, CountsPlaceholdersAndMissingKeys) {
    // The "de" entry is valid JSON of the wrong type, while "fr" is left out altogether, so the
    // two give different errors below.
    OverrideTextCatalogues({{"en", R"({"hello": "Hello, {name}!", "points.one": "{n} point", "points.other": "{n} points", "only.en": "English"})"},
                            {"es", R"({"hello": "¡Hola, {name}!", "points.one": "{n} punto", "points.other": "{n} puntos"})"},
                            {"de", "[not an object]"}});
    EXPECT_EQ(Tr("hello", {{"name", "Ada"}}), "Hello, Ada!");
    EXPECT_EQ(Tr("hello"), "Hello, {name}!");  // no value: the placeholder stays
    EXPECT_EQ(TrCount("points", 1), "1 point");
    EXPECT_EQ(TrCount("points", 0), "0 points");
    EXPECT_EQ(TrCount("points", 12345), "12,345 points");
    EXPECT_EQ(Tr("no.such.text"), "no.such.text");

    UseLanguage("es");
    EXPECT_EQ(Tr("hello", {{"name", "Ada"}}), "¡Hola, Ada!");
    EXPECT_EQ(Tr("only.en"), "English");  // a gap reads the English text
    EXPECT_EQ(CheckCatalogue("es").missing, "only.en");

    UseLanguage("de");  // an unreadable catalogue: English throughout, and the check says why
    EXPECT_EQ(Tr("hello", {{"name", "Ada"}}), "Hello, Ada!");
    EXPECT_EQ(CheckCatalogue("de").error, "not a JSON object");
    EXPECT_EQ(CheckCatalogue("fr").error, "no catalogue");
}

TEST_F(TextsTest, TheSettingOrTheLocaleChoosesTheLanguage) {
    struct Case {
        const char* setting;
        const char* locale;
        const char* chosen;
    };
    // A setting that names a known language wins, then the locale's part before "-" or "_" in
    // either case, then English. Whole codes must match: "eso" is not "es", and "E" does not stand
    // for "en".
    const Case cases[] = {
        {"", "es_ES.UTF-8", "es"}, {"", "de-AT", "de"},      {"", "DE", "de"},       {"", "de_CH@euro", "de"},
        {"", "C.UTF-8", "en"},     {"", "", "en"},           {"", "fr_FR", "en"},     {"", "eso", "en"},
        {"es", "de_DE", "es"},     {"en", "es_ES", "en"},    {"xx", "de_DE", "de"},   {"E", "es", "es"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseLanguage(c.setting, c.locale), c.chosen) << c.setting << " / " << c.locale;
        // Choosing also makes the language current, not just returns its code.
        EXPECT_EQ(CurrentLanguage(), c.chosen);
    }
    EXPECT_EQ(UseLanguage("klingon"), "en");
}

TEST_F(TextsTest, NumbersOrdinalsAndDatesTakeTheLanguagesForm) {
    struct Case {
        const char* language;
        std::string integer, small, decimal, negative, first, eleventh, twentySecond, date;
    };
    // Spanish groups 12.345 but leaves the four digits of 1234 together, hence a separate column
    // for the small number.
    const Case cases[] = {
        {"en", "12,345", "1,234", "1,234.5", "-0.5", "1st", "11th", "22nd", "2027-01-04"},
        {"es", "12.345", "1234", "1234,5", "-0,5", "1.º", "11.º", "22.º", "04/01/2027"},
        {"de", "12.345", "1.234", "1.234,5", "-0,5", "1.", "11.", "22.", "04.01.2027"},
    };
    for (const Case& c : cases) {
        UseLanguage(c.language);
        EXPECT_EQ(FormatInteger(12345), c.integer) << c.language;
        EXPECT_EQ(FormatInteger(1234), c.small) << c.language;
        EXPECT_EQ(FormatDecimal(1234.5, 1), c.decimal) << c.language;
        EXPECT_EQ(FormatDecimal(-0.5, 1), c.negative) << c.language;
        EXPECT_EQ(FormatOrdinal(1), c.first) << c.language;
        EXPECT_EQ(FormatOrdinal(11), c.eleventh) << c.language;
        EXPECT_EQ(FormatOrdinal(22), c.twentySecond) << c.language;
        EXPECT_EQ(FormatDate(2027, 1, 4), c.date) << c.language;
    }
    UseLanguage("en");
    // Rounded to one decimal this is zero, and the minus sign goes with the digits.
    EXPECT_EQ(FormatDecimal(-0.04, 1), "0.0");
    EXPECT_EQ(FormatInteger(-1000), "-1,000");
    EXPECT_EQ(FormatInteger(999), "999");
}

}  // namespace
}  // namespace tiltyard
