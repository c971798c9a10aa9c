#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/SceneObject.h"

namespace tiltyard {

class PhysicsWorld;
class Collider;
class Collider2D;

// Owns the objects of one loaded scene. Building happens in two steps: a scene builder creates
// the objects (nothing runs yet), then Activate() runs every on-creation and enable step.
class Scene {
public:
    Scene(std::string name, int buildIndex);
    // Tab steps the keyboard's focus through the scene's buttons and Enter clicks the one it
    // holds; a scene whose own controls are Tab and Enter turns this off.
    bool keysReachButtons = true;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // A template is never part of the live scene: no look-up finds it and nothing in it runs
    // until it is cloned.
    SceneObject& CreateTemplate(std::string name);

    // Deep copy of original's hierarchy at a world position and rotation; references that
    // pointed inside the original point into the copy. On-creation and enable steps run here.
    SceneObject& Clone(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    // Keeps the original's local placement under the new parent.
    SceneObject& CloneUnder(const SceneObject& original, SceneObject* parent);
    // From now on a clone of `original` (a template) whose objects all go in one end-of-frame
    // destroy is kept, switched off and out of every look-up, and a later Clone of the template
    // renews it in place rather than making new objects: what it gives is a fresh clone in every
    // respect (new handles, at the end of the object list, registered last, the same calls).
    // `spares` copies are made at once, so even the first such Clone makes none.
    void ReuseClonesOf(const SceneObject& original, int spares = 1);
    // Scene objects made by this scene so far, spares included; a renewal makes none.
    std::size_t ObjectsMade() const { return objectsMade_; }

    // The object goes at the end of the frame, with its descendants.
    void Destroy(SceneObject& object);
    // The object or one of its ancestors goes at the end of this frame.
    bool IsDestroyPending(const SceneObject& object) const;
    void Activate();
    bool IsActivated() const { return activated_; }

    // Look-ups among live objects (active ones unless said otherwise).
    template <class T>
    T* FindObjectOfType() const {
        for (auto& o : objects_) {
            if (!Live(*o)) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const {
        for (auto& o : objects_) {
            if (!Live(*o)) continue;
            for (auto& c : o->Components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    SceneObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    SceneObject* Find(std::string_view name, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }

    // Frame steps, called by the Runtime in the order of one frame.
    void RunBeforeFirstFrame();
    void RunFixedUpdate();
    void RunUpdate();
    // Unwatched, behaviours that only present (labels, indicators) are passed over.
    void RunLateUpdate(bool presentationWatched = true);
    void FlushDestroyed();
    // Hands one contact to the behaviours on `self`; each call sees what earlier ones did.
    void DeliverTrigger(SceneObject& self, Collider& other, bool enter);
    void DeliverTrigger2D(SceneObject& self, Collider2D& other);

    Scheduler& Routines() { return scheduler_; }
    PhysicsWorld& Physics();
    bool HasPhysics() const { return physics_ != nullptr; }

    // Components that need a per-frame tick from the engine (animators, the joystick).
    void AddTicker(Component* c);
    void RemoveTicker(Component* c);
    void RunTickers(float dt);
    // Widgets that take pointer input (buttons, fields, the joystick), kept while live.
    void AddInputWidget(Component* c);
    void RemoveInputWidget(Component* c);
    const std::vector<Component*>& InputWidgets() const { return inputWidgets_; }
    // The object shown while the game is paused (hidden otherwise); its widgets are then the only
    // ones that take input. None when the scene has no pause panel.
    void SetPausePanel(SceneObject& panel) { pausePanel_ = panel.Id(); }
    SceneObject* PausePanel() const;

private:
    friend class SceneObject;
    friend class Component;
    bool Live(const SceneObject& o) const { return !o.IsTemplate() && !o.IsDestroyed() && o.activeInHierarchy(); }
    SceneObject& NewObject(std::string name, SceneObject* parent, bool isTemplate);
    SceneObject& CloneTree(const SceneObject& original, SceneObject* parent, const Vec3* position, const Quat* rotation);
    // What a copy and a renewed object both take from the original: tag, layer, placement, the
    // place under `parent`; noted in the id map and the created list.
    void TakeOver(SceneObject& copy, const SceneObject& original, SceneObject* parent,
                  std::vector<std::pair<ObjectId, ObjectId>>& map, std::vector<SceneObject*>& created);
    SceneObject& CopyHierarchy(const SceneObject& original, SceneObject* parent, std::vector<std::pair<ObjectId, ObjectId>>& map,
                               std::vector<SceneObject*>& created);
    void Awaken(std::vector<SceneObject*>& created);
    struct ClonedTree;
    ClonedTree* SpareOf(const SceneObject& original);
    bool SpareFits(const SceneObject& original, const ClonedTree& tree, std::size_t& next) const;
    SceneObject& RenewHierarchy(const SceneObject& original, SceneObject* parent, ClonedTree& tree, std::size_t& next,
                                std::vector<std::pair<ObjectId, ObjectId>>& map, std::vector<SceneObject*>& created);
    void MakeSpare(const SceneObject& original, ClonedTree& tree);
    void KeepTree(ClonedTree& tree, const std::vector<SceneObject*>& created);
    void SortOutTrees();
    void Register(Behaviour& b);
    void Unregister(Behaviour& b);
    // A registered behaviour became live or stopped being live: it joins or leaves the lists of
    // the phases its class has calls for.
    void BehaviourLive(Behaviour& b, bool live);
    // The live behaviours with a call of their own in one phase, by execution order, then by
    // registration: the order of the scene's list.
    using PhaseList = std::vector<Behaviour*>;
    static bool Before(const Behaviour* x, const Behaviour* y);
    static void Join(PhaseList& list, Behaviour& b);
    static void Leave(PhaseList& list, Behaviour& b);
    template <class F>
    void RunPhase(const PhaseList& list, F&& f);

    std::string name_;
    int buildIndex_;
    bool activated_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Behaviour*> behaviours_;  // sorted by execution order, then creation
    PhaseList fixedUpdates_, updates_, lateUpdates_;
    std::vector<SceneObject*> pendingDestroy_;
    std::vector<SceneObject*> destroyRoots_, doomed_;
    std::uint64_t nextSequence_ = 1;
    std::size_t objectsMade_ = 0;
    bool cloning_ = false;
    bool awakening_ = false;
    std::vector<Behaviour*> awakened_;
    // Clones of templates given to ReuseClonesOf: live, or kept as spares. Each lists its objects
    // in the template's depth-first order.
    struct ClonedTree {
        ObjectId original;
        enum class State { Unused, Live, Going, Spare } state = State::Unused;
        std::vector<SceneObject*> live;
        std::vector<std::unique_ptr<SceneObject>> spare;
    };
    std::vector<ObjectId> reused_;
    std::vector<std::unique_ptr<ClonedTree>> trees_;
    std::vector<std::pair<ObjectId, ObjectId>> cloneMap_;
    std::vector<SceneObject*> cloneCreated_;
    Scheduler scheduler_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::vector<Component*> tickers_;
    std::vector<Component*> inputWidgets_;
    ObjectId pausePanel_;
};

}  // namespace tiltyard
