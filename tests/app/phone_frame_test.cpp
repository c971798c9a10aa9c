// The frames a phone shows, as drawn: on a 360 x 640 phone held upright and turned, every button
// of the start scene, the pause panel and the win pop-up lies wholly on the screen, is a
// fingertip (44 CSS pixels) both ways, and overlaps no other; and in every language every text
// of every screen keeps inside its widget, laid out with the game's own font.
#include <gtest/gtest.h>

#if TILTYARD_HAS_WINDOW
#include <functional>
#include <string>
#include <vector>

#include "app/SceneDrawing.h"
#include "content/SeaShotScene.h"
#include "content/TutorialContent.h"
#include "hud/DailyChallenge.h"
#include "hud/PanelController.h"
#include "hud/PlayerRecords.h"
#include "engine/DataStore.h"
#include "engine/Input.h"
#include "engine/Texts.h"
#include "engine/ui/TextLabel.h"
#include "render/OverlayScaling.h"
#include "content/GameContent.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "support/temp_data_dir.h"

namespace tiltyard {
namespace {

// A plain function pointer is enough here because these shows capture nothing; Page needs
// std::function for its capturing lambdas.
struct Shot {
    const char* name;
    int scene;
    void (*show)(Runtime&);
};

// Runs the scene for one frame, changes it with show, and runs a second frame so that the change
// has been processed before drawing. The buttons are returned as copies because the runtime and
// the draw list end with this function.
std::vector<render::OverlayButton> DrawnButtons(const Shot& shot, int w, int h) {
    test::TempDataDir dir;
    Log().quiet = true;
    Runtime runtime;
    content::InstallGame(runtime);
    runtime.screen = {w, h};
    runtime.LoadSceneNow(shot.scene);
    runtime.Frame(1.0f / 60);
    shot.show(runtime);
    runtime.Frame(1.0f / 60);
    Log().quiet = false;
    render::DrawList list;
    const render::OverlayTransform overlay = render::ComputeOverlayTransform({}, static_cast<float>(w), static_cast<float>(h));
    app::BuildDrawList(*runtime.ActiveScene(), w, h, overlay, list);
    // In window pixels, as the frame shows them.
    std::vector<render::OverlayButton> buttons;
    // The overlay mixes several kinds of item; only buttons are kept, and their rectangles are
    // converted from overlay units to window pixels, the unit in which the fingertip size is
    // checked.
    for (const auto& item : list.overlay)
        if (const auto* b = std::get_if<render::OverlayButton>(&item)) {
            buttons.push_back(*b);
            buttons.back().rect = overlay.ToWindow(b->rect);
        }
    return buttons;
}

// Strict comparisons let buttons share an edge: one spanning 0 to 44 and another starting at 44 do
// not overlap.
bool Overlap(const render::Rect& a, const render::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Figures are cut to whole pixels for the message, so a width of 43.8 reads as 43. The y is
// counted from the bottom of the window, unlike that of a drawn text.
std::string Describe(const render::OverlayButton& b) {
    return "\"" + b.label + "\" at " + std::to_string(static_cast<int>(b.rect.x)) + "," + std::to_string(static_cast<int>(b.rect.y)) +
           " " + std::to_string(static_cast<int>(b.rect.width)) + "x" + std::to_string(static_cast<int>(b.rect.height));
}

// Checks both ways of holding the phone, each in a fresh runtime, because the overlay transform
// depends on the window size.
void ExpectHoldable(const Shot& shot) {
    for (const auto& [w, h] : {std::pair{360, 640}, std::pair{640, 360}}) {
        const auto buttons = DrawnButtons(shot, w, h);
        const std::string where = std::string(shot.name) + " at " + std::to_string(w) + "x" + std::to_string(h) + ": ";
        // With no buttons the loops below would check nothing and the test would pass.
        EXPECT_FALSE(buttons.empty()) << where << "nothing to press";
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const render::Rect& r = buttons[i].rect;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= w + 0.5f && r.y + r.height <= h + 0.5f)
                << where << Describe(buttons[i]) << " leaves the screen";
            // Just under 44, so that a button of exactly a fingertip does not fail through
            // rounding in the scaling.
            EXPECT_TRUE(r.width >= 43.9f && r.height >= 43.9f) << where << Describe(buttons[i]) << " is smaller than a fingertip";
            // Starting after i compares each pair once and never a button with itself.
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(Overlap(r, buttons[j].rect)) << where << Describe(buttons[i]) << " covers " << Describe(buttons[j]);
        }
    }
}

void Pause(Runtime& runtime) { runtime.SetPaused(true); }
void Win(Runtime& runtime) {
    // The pop-up as the match's end shows it; only the pop-up's buttons are drawn over the arena
    // with it, so the check is of the pop-up alone.
    if (SceneObject* popup = runtime.ActiveScene()->Find("WinPopup")) popup->SetActive(true);
}
// For a scene that is checked as it opens; DrawnButtons calls show unconditionally, so a null
// pointer will not do.
void Nothing(Runtime&) {}

// One screen to read: the scene, then what is shown on it before it is drawn.
struct Page {
    // Names the page in failure messages, so it should tell it apart from every other page.
    std::string name;
    int scene;
    std::function<void(Runtime&)> show;
    bool records = false;  // the start scene shows wide records
    bool touch = false;    // a touch screen's words
};

// Fails the test when the object or its label is missing, but the ASSERT leaves only this helper
// and the page's other steps still run.
void SetLabel(Runtime& runtime, const char* object, const std::string& text) {
    SceneObject* o = runtime.ActiveScene()->Find(object, true);
    ASSERT_NE(o, nullptr) << object;
    TextLabel* label = o->GetComponent<TextLabel>();
    ASSERT_NE(label, nullptr) << object;
    label->text = text;
}

// Unlike SetLabel, passes over a missing object without a failure, so the name has to match the
// scene's exactly for the page to show what it claims.
void Activate(Runtime& runtime, const char* object) {
    if (SceneObject* o = runtime.ActiveScene()->Find(object, true)) o->SetActive(true);
}

// Records with the widest figures a player's first months give.
void StoreWideRecords(bool matches) {
    GameRecords().Open(nullptr);
    PlayerRecords r;
    if (matches) {
        r.matches = 321, r.wins = 87, r.topThree = 154, r.bestScore = 432, r.bestRank = 10, r.knockOuts = 1876, r.bestStreak = 23;
        // The play time is 11:59:59, or 43199 seconds, which fills every place of the clock with a
        // wide value.
        r.playTime = 11 * 3600 + 59 * 60 + 59, r.xp = 1200;
        // Dated when the test runs, so the daily result is today's on whatever day that is.
        r.dailyDate = DateText(Today()), r.dailyRank = 10, r.dailyPoints = 432;
    }
    // Stored even when there are no matches: the blank records replace the wide ones a previous
    // page may have left.
    StoreRecords(r);
}

// Builds 40 pages, which makes 80 layouts per language with both orientations. The list is built
// before the page's language is chosen, so translated texts must be looked up inside the show
// functions; a Tr call made here, outside a lambda, would use the language of the moment.
std::vector<Page> Pages() {
    std::vector<Page> pages;
    // Two record states, three tabs and two kinds of screen give 12 pages. The lambda captures by
    // value because it runs long after these loop variables are gone.
    for (bool records : {false, true})
        for (int tab = 0; tab < 3; ++tab)
            for (bool touch : {false, true})
                pages.push_back({std::string("the start scene's tab ") + std::to_string(tab) + (records ? " with records" : "") +
                                     (touch ? " on a touch screen" : ""),
                                 content::kStartScene, [=](Runtime& runtime) {
                                     auto* tabs = runtime.ActiveScene()->FindObjectOfType<PanelController>();
                                     ASSERT_NE(tabs, nullptr);
                                     if (tab == 0) tabs->ChoseHorse();
                                     if (tab == 1) tabs->ChoseSpeed();
                                     if (tab == 2) tabs->ChoseSpear();
                                 },
                                 records, touch});
    pages.push_back({"the start scene's modes", content::kStartScene, [](Runtime& runtime) { Activate(runtime, "ModesPanel"); }});
    for (int scene : {content::kStartScene, content::kArenaScene, content::kSeaShotScene})
        pages.push_back({"the pause panel of scene " + std::to_string(scene), scene, Pause});
    pages.push_back({"the win pop-up", content::kArenaScene, [](Runtime& runtime) {
                         Activate(runtime, "WinPopup");
                         // W is among the widest letters in most fonts, so this stands for the
                         // worst name the label has to hold.
                         SetLabel(runtime, "WinnerText", "WWWWWWWWWWWWWWWW");
                         // Filled with large figures to make the lines long. Each entry goes to
                         // the object at the same index in the array below, so the two lists must
                         // keep the same order.
                         const std::string lines[] = {
                             Tr("results.you", {{"place", FormatOrdinal(10)}, {"riders", FormatInteger(10)}}),
                             Tr("results.tally", {{"points", TrCount("results.points", 4321)}, {"knockOuts", TrCount("results.knockOuts", 99)}}),
                             Tr("results.streak", {{"streak", FormatInteger(99)}, {"lead", FormatInteger(4321)}}),
                             Tr("results.alive", {{"time", "99:59"}}),
                             Tr("results.level", {{"level", FormatInteger(99)}, {"into", FormatInteger(9999)}, {"needed", FormatInteger(9999)}}),
                             Tr("results.newBest", {{"list", Tr("results.best.score") + Tr("results.listSeparator") + Tr("results.best.rank") +
                                                                  Tr("results.listSeparator") + Tr("results.best.streak")}}),
                             Tr("share.daily", {{"date", FormatDate(2027, 12, 31)}, {"place", FormatOrdinal(10)}, {"riders", FormatInteger(10)},
                                                {"points", TrCount("share.points", 4321)}}),
                         };
                         const char* objects[] = {"ResultLine0", "ResultLine1", "ResultLine2", "ResultLine3", "ResultLine4", "ResultLine5", "ResultShare"};
                         // The 7 is the length of both arrays; a new result line needs an entry in
                         // each and a higher bound here.
                         for (int i = 0; i < 7; ++i) SetLabel(runtime, objects[i], lines[i]);
                     }});
    for (const char* level : {"hud.levelUp.speed", "hud.levelUp.lance", "hud.levelUp.range"})
        pages.push_back({std::string("the upgrade pop-up saying ") + level, content::kArenaScene, [level](Runtime& runtime) {
                             // The pop-up has one label for all three upgrades, so each text gets
                             // a page of its own.
                             Activate(runtime, "SkillsPopUp");
                             SetLabel(runtime, "SkillText", Tr(level));
                         }});
    for (int banner = 1; banner <= 5; ++banner)
        pages.push_back({"streak banner " + std::to_string(banner), content::kArenaScene,
                         [banner](Runtime& runtime) { Activate(runtime, ("KillBanner" + std::to_string(banner)).c_str()); }});
    pages.push_back({"the knocked-off pop-up", content::kArenaScene, [](Runtime& runtime) { Activate(runtime, "RevivePopup"); }});
    // Every step is paired with both the touch and the desktop hint, giving 12 pages, whatever
    // kind of screen the run is set to.
    for (int step = 1; step <= 6; ++step)
        for (const char* hint : {"hintTouch", "hintDesk"})
            pages.push_back({"tutorial step " + std::to_string(step) + " " + hint, content::kTutorialScene, [step, hint](Runtime& runtime) {
                                 const std::string n = std::to_string(step);
                                 // Step 5 is shown with an empty instruction and an empty hint, so
                                 // no text is looked up for it.
                                 SetLabel(runtime, "TutorialText", step == 5 ? "" : Tr("tutorial.instruction." + n));
                                 SetLabel(runtime, "TutorialHint", step == 5 ? "" : Tr("tutorial." + std::string(hint) + "." + n));
                                 // Both buttons are shown on every step, so their labels are
                                 // measured in each language alongside the instructions.
                                 Activate(runtime, "FinishButton");
                                 Activate(runtime, content::kSkipTutorialButton);
                             }});
    for (const char* panel : {"WinPanel", "LosePanel"})
        pages.push_back({std::string("the sea game's ") + panel, content::kSeaShotScene,
                         [panel](Runtime& runtime) { Activate(runtime, panel); }});
    return pages;
}

// The box is measured from the top left of the window, so its y cannot be compared directly with
// the one printed for a button.
std::string Describe(const render::DrawnText& t) {
    return "\"" + t.text + "\" drawn at " + std::to_string(static_cast<int>(t.box.x)) + "," + std::to_string(static_cast<int>(t.box.y)) + " " +
           std::to_string(static_cast<int>(t.box.width)) + "x" + std::to_string(static_cast<int>(t.box.height));
}

// Every text item and button label of the frame, laid out as drawn, inside its own rect.
void ExpectTextsKeepInside(const Page& page, const std::string& language, int w, int h) {
    test::TempDataDir dir;
    Log().quiet = true;
    // Language, records and kind of screen are set before the game is installed and the scene
    // loaded, so that texts put together during loading already use them. All three are global and
    // outlast this function; the test resets them at its end.
    UseLanguage(language);
    StoreWideRecords(page.records);
    Input().touchScreen = page.touch;
    Runtime runtime;
    content::InstallGame(runtime);
    runtime.screen = {w, h};
    runtime.LoadSceneNow(page.scene);
    runtime.Frame(1.0f / 60);
    page.show(runtime);
    runtime.Frame(1.0f / 60);
    page.show(runtime);  // again, over whatever the frame set
    Log().quiet = false;
    render::DrawList list;
    const render::OverlayTransform overlay = render::ComputeOverlayTransform({}, static_cast<float>(w), static_cast<float>(h));
    app::BuildDrawList(*runtime.ActiveScene(), w, h, overlay, list);
    const std::string where = language + ", " + page.name + " at " + std::to_string(w) + "x" + std::to_string(h) + ": ";
    // Counts the texts measured, so that a page which draws none fails instead of passing
    // unchecked.
    int texts = 0;
    for (const render::OverlayItem& item : list.overlay) {
        render::Rect rect{};
        if (const auto* t = std::get_if<render::OverlayText>(&item))
            rect = t->rect;
        else if (const auto* b = std::get_if<render::OverlayButton>(&item))
            rect = b->rect;
        else
            continue;
        // This rectangle is counted from the bottom and has to be flipped for the comparison: in a
        // window 640 high, y 100 and height 50 become top 490 and bottom 540.
        const render::Rect r = overlay.ToWindow(rect);
        // Window pixels from the top left, as the drawn texts are measured.
        const float left = r.x, right = r.x + r.width, top = static_cast<float>(h) - r.y - r.height, bottom = static_cast<float>(h) - r.y;
        // Items are measured one at a time, so every text that comes back belongs to this widget
        // and can be held against its rectangle. One item may yield more than one text.
        for (const render::DrawnText& t : render::MeasureOverlayTexts({&item, 1}, overlay, static_cast<float>(w), static_cast<float>(h))) {
            ++texts;
            // A pixel and a half absorbs rounding in layout and scaling without hiding a text that
            // really overflows.
            const float slack = 1.5f;
            EXPECT_TRUE(t.box.x >= left - slack && t.box.x + t.box.width <= right + slack && t.box.y >= top - slack &&
                        t.box.y + t.box.height <= bottom + slack)
                << where << Describe(t) << " leaves its widget at " << static_cast<int>(left) << "," << static_cast<int>(top) << " "
                << static_cast<int>(r.width) << "x" << static_cast<int>(r.height);
            // A widget parked far off the screen to hide it shows nothing to leave.
            const bool seen = t.box.x < w && t.box.y < h && t.box.x + t.box.width > 0 && t.box.y + t.box.height > 0;
            // A text that touches the screen at all must lie wholly on it; one entirely outside is
            // let through.
            EXPECT_TRUE(!seen || (t.box.x >= -slack && t.box.y >= -slack && t.box.x + t.box.width <= w + slack && t.box.y + t.box.height <= h + slack))
                << where << Describe(t) << " leaves the screen";
        }
    }
    // Guards against a page that passes only because nothing was there to measure.
    EXPECT_GT(texts, 0) << where << "no text drawn";
}

}  // namespace

TEST(PhoneFrame, EveryTextKeepsInsideItsWidgetInEveryLanguage) {
    for (const TextLanguage& language : TextLanguages())
        for (const Page& page : Pages())
            for (const auto& [w, h] : {std::pair{360, 640}, std::pair{640, 360}}) ExpectTextsKeepInside(page, std::string(language.code), w, h);
    // Puts back the global language and touch setting and closes the records, so that later tests
    // in the same process do not inherit those of the last page.
    UseLanguage("en");
    Input().touchScreen = false;
    GameRecords().Close();
}

TEST(PhoneFrame, ThePausePanelIsHoldable) { ExpectHoldable({"the pause panel", content::kArenaScene, Pause}); }
TEST(PhoneFrame, TheWinPopupIsHoldable) { ExpectHoldable({"the win pop-up", content::kArenaScene, Win}); }
// Checked as it first opens, with nothing chosen or switched on.
TEST(PhoneFrame, TheStartSceneIsHoldable) { ExpectHoldable({"the start scene", content::kStartScene, Nothing}); }

}  // namespace tiltyard
#endif
