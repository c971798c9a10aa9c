#include "content/ArenaHud.h"

#include <cmath>

#include "arena/FortuneWheel.h"
#include "arena/PlayerController.h"
#include "content/ArenaScene.h"
#include "content/Palette.h"
#include "content/Shapes.h"
#include "engine/Ref.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "hud/BackingPlate.h"
#include "hud/IndicatorPanel.h"
#include "engine/Texts.h"

namespace tiltyard::content {
namespace {
using namespace palette;

// Anchors: the point of the screen a widget keeps its distance to.
constexpr float kTop = 1, kLeft = 0, kRight = 1, kCentre = 0.5f;
// Far below the screen, in screen pixels from its centre.
constexpr float kOffScreen = -100000;

// The overlay's shorter side is 1080 reference pixels (see engine/ui/Widget.h), so one layout
// serves portrait and landscape: the leaderboard keeps to the top left, the countdown and goal
// to the top right, and everything centred stays within 390 pixels of the middle, clear of the
// leaderboard (which ends 552 pixels below the top) on a 9:16 screen and inside a 16:9 one.
// Text is 34 reference pixels or more: 12 pixels or more on a 390-pixel-wide phone.
struct Layout {
    static constexpr float kMargin = 20;
    // Leaderboard: top left, one row per rider, on one dark board.
    static constexpr float kBoardPadding = 8;
    static constexpr float kRowWidth = 500, kRowHeight = 42, kRowStep = 44, kRowFont = 34;
    static constexpr float kRowLeft = kMargin + kBoardPadding;
    static constexpr float kFirstRowTop = kReferenceHeight - kMargin - kBoardPadding;
    // The countdown and the goal, side by side at the top right.
    static constexpr float kTopBarHeight = 110, kGoalWidth = 200, kTimerWidth = 250, kTopBarGap = 16;
    static constexpr float kTopBarY = kReferenceHeight - kMargin - kTopBarHeight / 2;
    static constexpr float kGoalX = kReferenceWidth - kMargin - kGoalWidth / 2;
    static constexpr float kTimerX = kGoalX - kGoalWidth / 2 - kTopBarGap - kTimerWidth / 2;
    // Pop-ups, centred.
    static constexpr float kMiddle = kReferenceHeight / 2;
    static constexpr float kSkillsY = kMiddle + 40, kSkillsHeight = 700;
    static constexpr float kWheelY = kSkillsY + 40, kWheelSize = 440, kSectorRadius = 148, kPointerLift = 226;
    // Under the upgrade pop-up, which a streak banner often comes with.
    static constexpr float kBannerY = kSkillsY - kSkillsHeight / 2 - 90;
    static constexpr WidgetRect kPopupButton{520, 150};
};

SceneObject& Widget(Scene& scene, std::string name, float x, float y, SceneObject* parent = nullptr) {
    SceneObject& o = scene.CreateObject(std::move(name), parent);
    // Children are laid out in the same reference pixels as their parents.
    const Vec3 origin = parent ? parent->transform().Position() : Vec3{};
    o.transform().SetLocalPosition(Vec3{x, y, 0} - origin);
    return o;
}

TextLabel& AddText(SceneObject& o, std::string text, float fontSize, Rgba color, float width, float height,
                   float anchorX = kCentre, float anchorY = kCentre) {
    return content::AddText(o, std::move(text), fontSize, {width, height, anchorX, anchorY}, color);
}

// The board is the rows' backing plate, fitted to the rows shown, and for the edge markers one
// of the HUD's own areas.
void BuildLeaderboard(Scene& scene, int rows, Rgba rowColor, HudParts& hud) {
    const float boardWidth = Layout::kRowWidth + 2 * Layout::kBoardPadding;
    const float boardTop = kReferenceHeight - Layout::kMargin;
    SceneObject& board = Widget(scene, "LeaderboardBoard", Layout::kMargin + boardWidth / 2, boardTop);
    AddImage(board, ImageShape::RoundedRect, kHudPlate, {boardWidth, 0, kLeft, kTop});
    BackingPlate& plate = board.AddComponent<BackingPlate>();
    plate.top = boardTop;
    plate.rowHeight = Layout::kRowHeight;
    plate.rowStep = Layout::kRowStep;
    plate.padding = Layout::kBoardPadding;

    SceneObject& list = Widget(scene, "Leaderboard", 0, 0);
    const float x = Layout::kRowLeft + Layout::kRowWidth / 2;
    for (int i = 0; i < rows; ++i) {
        const float y = Layout::kFirstRowTop - Layout::kRowHeight / 2 - Layout::kRowStep * static_cast<float>(i);
        SceneObject& row = Widget(scene, "LeaderboardRow" + std::to_string(i), x, y, &list);
        AddImage(row, ImageShape::RoundedRect, rowColor, {Layout::kRowWidth, Layout::kRowHeight, kLeft, kTop});
        SceneObject& text = Widget(scene, "LeaderboardRowText", x, y, &row);
        TextLabel& label = AddText(text, "", Layout::kRowFont, kTextLight, Layout::kRowWidth - 24, Layout::kRowHeight, kLeft, kTop);
        label.align = TextAlign::Left;
        hud.rows.push_back(&label);
        plate.rows.emplace_back(&row);
    }
    hud.hudAreas.push_back(&board);
}

// The countdown and the goal sit at the top right; a match without a countdown shows no empty
// timer box, and the goal keeps its corner.
void BuildTopBar(Scene& scene, bool countdown, HudParts& hud) {
    SceneObject& timer = Widget(scene, "TimerPanel", Layout::kTimerX, Layout::kTopBarY);
    AddImage(timer, ImageShape::RoundedRect, countdown ? kHudPlate : Rgba(0, 0, 0, 0),
             {Layout::kTimerWidth, Layout::kTopBarHeight, kRight, kTop});
    hud.timerText = &AddText(Widget(scene, "TimerText", Layout::kTimerX, Layout::kTopBarY, &timer), "02:00", 64, kTextLight,
                             Layout::kTimerWidth, Layout::kTopBarHeight, kRight, kTop);
    if (countdown) hud.hudAreas.push_back(&timer);

    // The score target ends only the tutorial's smashing step; in a match it is a par to
    // measure a score by, and its caption says so.
    SceneObject& goal = Widget(scene, "NeedForWinPanel", Layout::kGoalX, Layout::kTopBarY);
    AddImage(goal, ImageShape::RoundedRect, kHudPlate, {Layout::kGoalWidth, Layout::kTopBarHeight, kRight, kTop});
    AddText(Widget(scene, "NeedForWinCaption", Layout::kGoalX, Layout::kTopBarY + 30, &goal), Tr(countdown ? "hud.par" : "hud.goal"), 34, kGold,
            Layout::kGoalWidth, 40, kRight, kTop);
    hud.needForWinText = &AddText(Widget(scene, "NeedForWinText", Layout::kGoalX, Layout::kTopBarY - 18, &goal), "0", 48,
                                  kTextLight, Layout::kGoalWidth, 60, kRight, kTop);
    hud.hudAreas.push_back(&goal);
}

// The wheel turns under a fixed pointer; each sector carries its tag and a 2D trigger, the
// pointer the sensor that remembers the last sector it met.
void BuildSkillsPopUp(Scene& scene, HudParts& hud) {
    constexpr float kCentreX = kReferenceWidth / 2;
    SceneObject& popup = Widget(scene, "SkillsPopUp", kCentreX, Layout::kSkillsY);
    AddImage(popup, ImageShape::Panel, kPopupPlate, {660, Layout::kSkillsHeight});
    AddText(Widget(scene, "SkillsTitle", kCentreX, Layout::kSkillsY + 290, &popup), Tr("hud.upgrade"), 60, kGold, 600, 90);

    SceneObject& wheel = Widget(scene, "Wheel", kCentreX, Layout::kWheelY, &popup);
    AddImage(wheel, ImageShape::WheelSectors, kTextLight, {Layout::kWheelSize, Layout::kWheelSize});
    struct Sector {
        const char* name;
        const char* tag;
        std::string caption;
        float degrees;
    };
    const Sector sectors[] = {{"MoveSpeedSector", "MoveSpeed", Tr("hud.wheel.speed"), 90},
                              {"AttackRangeSector", "AttackRange", Tr("hud.wheel.range"), 210},
                              {"WeaponSizeSector", "WeaponSize", Tr("hud.wheel.lance"), 330}};
    for (const Sector& s : sectors) {
        const float radians = s.degrees * 3.14159265f / 180;
        const float x = kCentreX + Layout::kSectorRadius * std::cos(radians);
        const float y = Layout::kWheelY + Layout::kSectorRadius * std::sin(radians);
        SceneObject& sector = Widget(scene, s.name, x, y, &wheel);
        sector.tag = s.tag;
        Collider2D& area = sector.AddComponent<Collider2D>();
        area.radius = 60;
        AddText(sector, s.caption, 38, kTextLight, 150, 48);
    }
    SceneObject& pointer = Widget(scene, "WheelPointer", kCentreX, Layout::kWheelY + Layout::kPointerLift, &popup);
    AddImage(pointer, ImageShape::Marker, kGold, {64, 64});
    Collider2D& sensor = pointer.AddComponent<Collider2D>();
    sensor.radius = 30;
    // The sensor turns the wheel too, to rest on the sector of the upgrade just applied.
    FortuneWheel& sensorWheel = pointer.AddComponent<FortuneWheel>();
    sensorWheel.wheel = &wheel;

    TextLabel& message = AddText(Widget(scene, "SkillText", kCentreX, Layout::kSkillsY - 250, &popup), "", 48, kTextLight, 620, 150);
    hud.skillsPopUp = &popup;
    hud.skillText = &message;
}

// A banner the tuning left as the default English text is shown in the player's language; one
// a tuning file wrote is shown as written.
std::string ShownBanner(const std::string& text) {
    for (int i = 1; i <= kDefaultBanners; ++i) {
        const std::string id = "hud.streak." + std::to_string(i);
        if (text == TrIn("en", id)) return Tr(id);
    }
    return text;
}

void BuildBanners(Scene& scene, const std::vector<std::string>& texts, HudParts& hud) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SceneObject& banner = Widget(scene, "KillBanner" + std::to_string(i + 1), 540, Layout::kBannerY);
        AddImage(banner, ImageShape::Banner, kGold, {780, 140});
        AddText(Widget(scene, "KillBannerText", 540, Layout::kBannerY + 6, &banner), ShownBanner(texts[i]), 62, kTextDark, 600, 110).outline = false;
        hud.banners.push_back(&banner);
    }
}

// The winner across the top; the player's results on the left, the buttons on the right, so
// the pop-up keeps within 390 pixels of the middle in landscape and within the width in portrait.
void BuildWinPopup(Scene& scene, HudParts& hud) {
    constexpr float y = Layout::kMiddle;
    constexpr float kWidth = 1040, kResultsX = 40 + 250, kButtonsX = 800;
    SceneObject& popup = Widget(scene, "WinPopup", 540, y);
    AddImage(popup, ImageShape::Panel, kPopupPlate, {kWidth, 780});
    AddText(Widget(scene, "WinTitle", 540, y + 330, &popup), Tr("hud.winTitle"), 64, kGold, 800, 90);
    hud.winnerText = &AddText(Widget(scene, "WinnerText", 540, y + 235, &popup), Tr("hud.winner"), 72, kTextLight, 960, 100);
    const Rgba tints[] = {kGold, kTextLight, kTextLight, kTextLight, kTextLight, kGold, kTextLight};
    for (int i = 0; i < 6; ++i) {
        SceneObject& line = Widget(scene, "ResultLine" + std::to_string(i), kResultsX, y + 150 - 54 * static_cast<float>(i), &popup);
        TextLabel& label = AddText(line, "", i == 0 ? 48 : 40, tints[i], 500, 52);
        label.align = TextAlign::Left;
        hud.resultLines.push_back(&label);
    }
    // The daily challenge's share text, the whole width.
    hud.resultLines.push_back(&AddText(Widget(scene, "ResultShare", 540, y - 345, &popup), "", 34, kTextLight, 980, 46));
    constexpr WidgetRect kButtonRect{440, 132};
    hud.nextLevelButton = &AddButton(Widget(scene, kNextLevelButton, kButtonsX, y + 100, &popup), Tr("hud.rideAgain"), kButton, kButtonRect);
    hud.restartButton = &AddButton(Widget(scene, kRestartButton, kButtonsX, y - 50, &popup), Tr("hud.mainMenu"), kButtonCalm, kButtonRect);
    hud.winPopup = &popup;
}

void BuildRevivePopup(Scene& scene, HudParts& hud) {
    constexpr float y = Layout::kMiddle - 60;
    SceneObject& popup = Widget(scene, "RevivePopup", 540, y);
    AddImage(popup, ImageShape::Panel, kPopupPlate, {760, 520});
    AddText(Widget(scene, "ReviveTitle", 540, y + 140, &popup), Tr("hud.knockedOff"), 68, kTextLight, 700, 100);
    hud.reviveButton = &AddButton(Widget(scene, kReviveButton, 540, y - 70, &popup), Tr("hud.backInSaddle"), kButton, Layout::kPopupButton);
    hud.revivePopup = &popup;
}

// Markers sit under a parent at the screen centre, one unit per screen pixel: the parent is
// shrunk by the overlay's scale and each marker grown back by it, so a marker keeps its size in
// reference pixels. The template stays live but invisible (clear image, no text): its clones
// find their score label at once.
void BuildIndicators(Scene& scene, HudParts& hud) {
    SceneObject& panel = Widget(scene, "IndicatorPanel", 540, 960);
    const ScreenSize screen = Runtime::Exists() ? Runtime::Current().screen : ScreenSize{};
    const float perPixel = OverlayScale(screen.width, screen.height);
    panel.transform().SetLocalScale({1 / perPixel, 1 / perPixel, 1});
    panel.AddComponent<IndicatorPanel>();
    SceneObject& marker = Widget(scene, "IndicatorMarker", 540, 960, &panel);
    marker.transform().SetLocalScale({perPixel, perPixel, 1});
    AddImage(marker, ImageShape::Marker, Rgba(1, 1, 1, 0), {96, 96});
    AddText(Widget(scene, "IndicatorScore", 540, 960, &marker), "", 36, kTextLight, 96, 60);
    // The rider's initial beside the badge, on its inward side: markers differ without colour.
    AddText(Widget(scene, "IndicatorInitial", 540, 960, &marker), "", 36, kTextLight, 60, 60);
    // Clones start where the template is: off the screen until the panel first places them
    // (a marker the panel never places, as the player's in the guided arena, stays unseen).
    marker.transform().SetLocalPosition({0, kOffScreen, 0});
    hud.indicatorPanel = &panel;
    hud.indicatorMarker = &marker;
}

}  // namespace

HudParts BuildHud(Scene& scene, const ArenaTuning& tuning) {
    HudParts hud;
    // Drawn in creation order: the indicators and the joystick under the pop-ups.
    BuildIndicators(scene, hud);
    BuildLeaderboard(scene, tuning.leaderboardRows, tuning.enemyRowColor, hud);
    BuildTopBar(scene, tuning.timer > 0, hud);
    Widget(scene, "Joystick", 540, 420).AddComponent<Joystick>();
    BuildBanners(scene, tuning.killStreakBanners, hud);
    BuildSkillsPopUp(scene, hud);
    BuildRevivePopup(scene, hud);
    BuildWinPopup(scene, hud);
    return hud;
}

void BindButtons(const HudParts& hud, PlayerController& controller) {
    if (hud.restartButton) hud.restartButton->onClick = CallOn(controller, &PlayerController::Restart);
    if (hud.nextLevelButton) hud.nextLevelButton->onClick = CallOn(controller, &PlayerController::NextLevel);
    if (hud.reviveButton) hud.reviveButton->onClick = CallOn(controller, &PlayerController::ReviveClick);
}

}  // namespace tiltyard::content
