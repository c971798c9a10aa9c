#include "content/ArenaHud.h"

#include <cmath>

#include "arena/FortuneWheel.h"
#include "arena/PlayerController.h"
#include "content/ArenaScene.h"
#include "content/Palette.h"
#include "content/Shapes.h"
#include "engine/Animator.h"
#include "engine/Ref.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "hud/IndicatorPanel.h"

namespace tiltyard::content {
namespace {
using namespace palette;

// Anchors: the point of the screen a widget keeps its distance to.
constexpr float kTop = 1, kLeft = 0, kCentre = 0.5f;
// Far below the screen, in screen pixels from its centre.
constexpr float kOffScreen = -100000;

struct Layout {
    // Leaderboard: top left, one row per rider.
    static constexpr float kRowLeft = 24, kRowWidth = 400, kRowHeight = 42, kRowStep = 46, kFirstRowY = 1860;
    static constexpr float kTopBarY = 1850;
    static constexpr float kPopupY = 960;
    static constexpr float kWheelY = 1210, kWheelSize = 420, kSectorRadius = 140, kPointerLift = 215;
    // Above the upgrade pop-up, which a streak banner often comes with.
    static constexpr float kBannerY = 1625;
    static constexpr WidgetRect kPopupButton{520, 150};
};

SceneObject& Widget(Scene& scene, std::string name, float x, float y, SceneObject* parent = nullptr) {
    SceneObject& o = scene.CreateObject(std::move(name), parent);
    // Children are laid out in the same reference pixels as their parents.
    const Vec3 origin = parent ? parent->transform().Position() : Vec3{};
    o.transform().localPosition = Vec3{x, y, 0} - origin;
    return o;
}

TextLabel& AddText(SceneObject& o, std::string text, float fontSize, Rgba color, float width, float height,
                   float anchorX = kCentre, float anchorY = kCentre) {
    return content::AddText(o, std::move(text), fontSize, {width, height, anchorX, anchorY}, color);
}

void BuildLeaderboard(Scene& scene, int rows, Rgba rowColor, HudParts& hud) {
    SceneObject& board = Widget(scene, "Leaderboard", 0, 0);
    const float x = Layout::kRowLeft + Layout::kRowWidth / 2;
    for (int i = 0; i < rows; ++i) {
        const float y = Layout::kFirstRowY - Layout::kRowStep * static_cast<float>(i);
        SceneObject& row = Widget(scene, "LeaderboardRow" + std::to_string(i), x, y, &board);
        AddImage(row, ImageShape::RoundedRect, rowColor, {Layout::kRowWidth, Layout::kRowHeight, kLeft, kTop});
        SceneObject& text = Widget(scene, "LeaderboardRowText", x, y, &row);
        TextLabel& label = AddText(text, "", 30, kTextLight, Layout::kRowWidth - 24, Layout::kRowHeight, kLeft, kTop);
        label.align = TextAlign::Left;
        hud.rows.push_back(&label);
    }
}

// The countdown sits top centre and the goal top right; a match without a countdown shows no
// empty timer box and moves the goal to the centre instead.
void BuildTopBar(Scene& scene, bool countdown, HudParts& hud) {
    SceneObject& timer = Widget(scene, "TimerPanel", 540, Layout::kTopBarY);
    AddImage(timer, ImageShape::RoundedRect, countdown ? kPanel : Rgba(0, 0, 0, 0), {260, 96, kCentre, kTop});
    hud.timerText = &AddText(Widget(scene, "TimerText", 540, Layout::kTopBarY, &timer), "02:00", 64, kTextLight, 260, 96,
                             kCentre, kTop);

    const float goalX = countdown ? 960 : 540, anchorX = countdown ? 1 : kCentre;
    SceneObject& goal = Widget(scene, "NeedForWinPanel", goalX, Layout::kTopBarY);
    AddImage(goal, ImageShape::RoundedRect, kPanel, {190, 96, anchorX, kTop});
    AddText(Widget(scene, "NeedForWinCaption", goalX, Layout::kTopBarY + 30, &goal), "Goal", 26, kGold, 190, 30, anchorX, kTop);
    hud.needForWinText = &AddText(Widget(scene, "NeedForWinText", goalX, Layout::kTopBarY - 14, &goal), "0", 44, kTextLight,
                                  190, 60, anchorX, kTop);
}

// The wheel turns under a fixed pointer; each sector carries its tag and a 2D trigger, the
// pointer the sensor that remembers the last sector it met.
void BuildSkillsPopUp(Scene& scene, HudParts& hud) {
    SceneObject& popup = Widget(scene, "SkillsPopUp", 540, 1180);
    AddImage(popup, ImageShape::Panel, kPanel, {660, 700});
    AddText(Widget(scene, "SkillsTitle", 540, 1470, &popup), "Upgrade!", 60, kGold, 600, 90);

    SceneObject& wheel = Widget(scene, "Wheel", 540, Layout::kWheelY, &popup);
    AddImage(wheel, ImageShape::WheelSectors, kTextLight, {Layout::kWheelSize, Layout::kWheelSize});
    struct Sector {
        const char* name;
        const char* tag;
        const char* caption;
        float degrees;
    };
    const Sector sectors[] = {{"MoveSpeedSector", "MoveSpeed", "Speed", 90},
                              {"AttackRangeSector", "AttackRange", "Range", 210},
                              {"WeaponSizeSector", "WeaponSize", "Lance", 330}};
    for (const Sector& s : sectors) {
        const float radians = s.degrees * 3.14159265f / 180;
        const float x = 540 + Layout::kSectorRadius * std::cos(radians);
        const float y = Layout::kWheelY + Layout::kSectorRadius * std::sin(radians);
        SceneObject& sector = Widget(scene, s.name, x, y, &wheel);
        sector.tag = s.tag;
        Collider2D& area = sector.AddComponent<Collider2D>();
        area.radius = 60;
        AddText(sector, s.caption, 30, kPanel, 120, 40).outline = false;
    }
    Animator& spin = wheel.AddComponent<Animator>();
    AnimationClip turn{"Spin", 1.5f, true, {}, {}};
    AnimationTrack track;
    track.target = ObjectRef(&wheel);
    track.axis = Vec3::Forward();
    // Three whole turns, easing in and out, so each loop ends where it began.
    track.keys = {{0, 0}, {1.5f, -1080}};
    turn.tracks.push_back(track);
    spin.clips = {turn};

    SceneObject& pointer = Widget(scene, "WheelPointer", 540, Layout::kWheelY + Layout::kPointerLift, &popup);
    AddImage(pointer, ImageShape::Marker, kGold, {64, 64});
    Collider2D& sensor = pointer.AddComponent<Collider2D>();
    sensor.radius = 30;
    pointer.AddComponent<FortuneWheel>();

    TextLabel& message = AddText(Widget(scene, "SkillText", 540, 930, &popup), "", 48, kTextLight, 620, 150);
    hud.skillsPopUp = &popup;
    hud.skillText = &message;
}

void BuildBanners(Scene& scene, const std::vector<std::string>& texts, HudParts& hud) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SceneObject& banner = Widget(scene, "KillBanner" + std::to_string(i + 1), 540, Layout::kBannerY);
        AddImage(banner, ImageShape::Banner, kGold, {780, 140});
        AddText(Widget(scene, "KillBannerText", 540, Layout::kBannerY + 6, &banner), texts[i], 62, kTextLight, 740, 110);
        hud.banners.push_back(&banner);
    }
}

void BuildWinPopup(Scene& scene, HudParts& hud) {
    SceneObject& popup = Widget(scene, "WinPopup", 540, Layout::kPopupY);
    AddImage(popup, ImageShape::Panel, kPanel, {880, 860});
    AddText(Widget(scene, "WinTitle", 540, 1280, &popup), "Winner!", 76, kGold, 800, 110);
    hud.winnerText = &AddText(Widget(scene, "WinnerText", 540, 1120, &popup), "Winner", 84, kTextLight, 820, 120);
    hud.nextLevelButton = &AddButton(Widget(scene, kNextLevelButton, 540, 880, &popup), "Ride again", kButton, Layout::kPopupButton);
    hud.restartButton = &AddButton(Widget(scene, kRestartButton, 540, 690, &popup), "Main menu", kButtonCalm, Layout::kPopupButton);
    hud.winPopup = &popup;
}

void BuildRevivePopup(Scene& scene, HudParts& hud) {
    SceneObject& popup = Widget(scene, "RevivePopup", 540, 900);
    AddImage(popup, ImageShape::Panel, kPanel, {760, 520});
    AddText(Widget(scene, "ReviveTitle", 540, 1040, &popup), "Knocked off!", 68, kTextLight, 700, 100);
    hud.reviveButton = &AddButton(Widget(scene, kReviveButton, 540, 830, &popup), "Back in the saddle", kButton, Layout::kPopupButton);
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
    panel.transform().localScale = {1 / perPixel, 1 / perPixel, 1};
    panel.AddComponent<IndicatorPanel>();
    SceneObject& marker = Widget(scene, "IndicatorMarker", 540, 960, &panel);
    marker.transform().localScale = {perPixel, perPixel, 1};
    AddImage(marker, ImageShape::Marker, Rgba(1, 1, 1, 0), {96, 96});
    AddText(Widget(scene, "IndicatorScore", 540, 960, &marker), "", 36, kTextLight, 96, 60);
    // Clones start where the template is: off the screen until the panel first places them
    // (a marker the panel never places, as the player's in the guided arena, stays unseen).
    marker.transform().localPosition = {0, kOffScreen, 0};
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
