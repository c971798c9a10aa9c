/*
 * Builds a complete scoring scene on top of RiderArena, so a test can touch a prop or run the
 * clock and read the outcome. The constructor hands RiderArena a hook, and through it Build adds
 * the board, templates, props, chest and indicators to the scene while it is being made. The
 * constructor then puts the controller in the Menu state. After that, tests work through the
 * accessors, which reach the live objects, and through the public chest and props references.
 */
#pragma once
// The rider arena plus what the scoring behaviours need: the scoreboard with one row per
// rider, standing props and a chest, the two effect templates and the indicator panel.
#include <string>
#include <typeinfo>
#include <vector>

#include "arena/ChikenCollision.h"
#include "arena/Destruct.h"
#include "arena/Scores.h"
#include "engine/Log.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "effects/DestroingObject.h"
#include "hud/IndicatorPanel.h"
#include "effects/ScoresFly.h"
#include "support/rider_fixture.h"

namespace tiltyard::test {

// Tests fill this with designated initializers, which must follow the field order. The defaults
// give four riders, the player and three bots, and twelve props.
struct ScoreConfig {
    int bots = 3;
    int rows = -1;  // -1: one per rider
    int props = 12;
    int timer = 0;
    bool tutorial = false;
    int tutorialStep = 1;
    std::uint64_t seed = 1;
};

// Differs from the two row colours below, so chest debris can be recognised by its colour alone.
inline constexpr Rgba kChestColor{0.9f, 0.6f, 0.1f, 1};
inline constexpr Rgba kPlayerRow{0.2f, 0.9f, 0.2f, 0.3f};
inline constexpr Rgba kEnemyRow{0.1f, 0.1f, 0.1f, 0.9f};

class ScoreArena {
public:
    explicit ScoreArena(ScoreConfig config = {}) : config_(config), arena_(Arena(config)) {
        // Bots stand still unless a test lets them run.
        arena_.controller().gameState = PlayerController::GameState::Menu;
    }

    RiderArena& arena() { return arena_; }
    // Looked up on each call and dereferenced unchecked, so it may be used only while a scene with
    // a scoreboard is loaded.
    Scores& scores() { return *Scores::Instance(); }
    PlayerController& controller() { return arena_.controller(); }
    EffectPools& pools() { return arena_.pools(); }
    EnemyMain& rider(int slot) { return arena_.rider(slot); }
    EnemyMain& player() { return arena_.player(); }
    void Frames(int n = 1) { arena_.Frames(n); }
    // Rounds to the nearest whole frame and returns the time really simulated, which can differ
    // slightly from s. Compare timers with the returned value.
    float Seconds(float s) {
        const int n = static_cast<int>(s / kFrame + 0.5f);
        Frames(n);
        return static_cast<float>(n) * kFrame;
    }

    // The showing clones of a pool.
    static std::vector<SceneObject*> Showing(const std::vector<ObjectRef>& pool) {
        std::vector<SceneObject*> out;
        // Empty references are skipped as well as hidden clones, so every pointer returned can be
        // used directly.
        for (const ObjectRef& r : pool)
            if (r && r->activeSelf()) out.push_back(r.Get());
        return out;
    }
    static std::string PopupText(SceneObject& popup) { return popup.GetComponent<ScoresFly>()->scoreText->text; }
    // at() throws for a row that was not built, for example Row(2) on a board with two rows.
    std::string Row(int i) { return scores().scores.at(i)->text; }

    ObjectRef chest;
    std::vector<ObjectRef> props;

private:
    RiderArena Arena(ScoreConfig config) {
        ArenaConfig a;
        a.bots = config.bots;
        a.seed = config.seed;
        a.tutorial = config.tutorial;
        a.scoreboard = false;  // this arena brings its own, with rows
        // The hook keeps a pointer to this ScoreArena, so the object must stay where it was
        // constructed for as long as the hook may run.
        a.extra = [this](Scene& s) { Build(s); };
        return RiderArena(a);
    }

    void Build(Scene& s) {
        // Both orders are set before either component is added further down.
        SetExecutionOrder(typeid(Scores), -60);
        SetExecutionOrder(typeid(IndicatorPanel), -40);
        // A Tutorial exists only in some setups, hence the check; the controller below is required
        // and is not checked.
        if (Tutorial* t = s.FindObjectOfType<Tutorial>()) t->tutorialStep = config_.tutorialStep;

        auto& pc = *s.FindObjectOfType<PlayerController>();
        SceneObject& debris = s.CreateTemplate("Debris");
        DestroingObject& burst = debris.AddComponent<DestroingObject>();
        for (int i = 0; i < 3; ++i) {
            SceneObject& piece = s.CreateObject("Piece" + std::to_string(i), &debris);
            piece.transform().SetLocalPosition({static_cast<float>(i) * 0.3f, 0.2f, 0});
            // Body and renderer are appended together, so the same index in both lists means the
            // same piece.
            burst.destroingObjectRbs.emplace_back(&piece.AddComponent<Rigidbody>());
            burst.destroingObjectRenderers.emplace_back(&piece.AddComponent<MeshRenderer>());
        }
        SceneObject& popup = s.CreateTemplate("ScorePopup");
        TextLabel& popupLabel = popup.AddComponent<TextLabel>();
        popupLabel.inWorld = true;
        popup.AddComponent<ScoresFly>().scoreText = &popupLabel;
        // The pools sit on the controller's object and take their clones from these two templates.
        pc.Object().GetComponent<EffectPools>()->destroingObject = &debris;
        pc.Object().GetComponent<EffectPools>()->scorePrefab = &popup;

        SceneObject& board = s.CreateObject("Scoreboard");
        Scores& sc = board.AddComponent<Scores>();
        if (config_.tutorial) sc.rules = MatchRules::Tutorial();
        sc.timer = config_.timer;
        sc.playerColor = kPlayerRow;
        sc.enemyColor = kEnemyRow;
        sc.timerText = &s.CreateObject("Timer", &board).AddComponent<TextLabel>();
        sc.needForWinText = &s.CreateObject("Need", &board).AddComponent<TextLabel>();
        // With three bots and rows at -1 this gives four rows. An explicit 0 is kept and builds a
        // board without any.
        const int rows = config_.rows < 0 ? config_.bots + 1 : config_.rows;
        for (int i = 0; i < rows; ++i) {
            // Each label gets its own Image as parent, which gives the row a background to colour.
            SceneObject& back = s.CreateObject("RowBack" + std::to_string(i), &board);
            back.AddComponent<Image>();
            sc.scores.emplace_back(&s.CreateObject("Row", &back).AddComponent<TextLabel>());
        }

        // Props in a line far from every rider, so no mount touches one by itself.
        for (int i = 0; i < config_.props; ++i) {
            SceneObject& prop = s.CreateObject("Prop" + std::to_string(i));
            prop.tag = "Destruct";
            prop.transform().SetLocalPosition({-35 + static_cast<float>(i) * 0.5f, 0.5f, 35});
            prop.AddComponent<MeshRenderer>();
            prop.AddComponent<Collider>().SetTrigger(true);
            // The scoreboard already exists at this point; a Destruct that finds none logs an
            // error line instead of joining the set.
            prop.AddComponent<Destruct>();
            props.emplace_back(&prop);
        }
        SceneObject& box = s.CreateObject("Chest");
        // The chest gets no Destruct component, so it never counts among the standing props.
        box.tag = "DestructChest";
        box.transform().SetLocalPosition({35, 0.5f, -35});
        box.AddComponent<MeshRenderer>().color = kChestColor;
        box.AddComponent<Collider>().SetTrigger(true);
        chest = &box;

        SceneObject& overlay = s.CreateObject("Indicators");
        IndicatorPanel& panel = overlay.AddComponent<IndicatorPanel>();
        SceneObject& marker = s.CreateObject("Marker", &overlay);
        marker.AddComponent<Image>();
        s.CreateObject("Score", &marker).AddComponent<TextLabel>();
        // Hidden only after its image and score label are in place, then handed to the panel as a
        // finished marker.
        marker.SetActive(false);
        panel.testIndicator = &marker;
    }

    // Members are initialised in declaration order. Build reads config_ and fills chest and props
    // while arena_ is being constructed, so arena_ must stay last.
    ScoreConfig config_;
    RiderArena arena_;
};

}  // namespace tiltyard::test
