#include "engine/Scene.h"

#include <algorithm>
#include <typeinfo>

#include "engine/ExecutionOrder.h"
#include "engine/physics/PhysicsWorld.h"

namespace tiltyard {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {
    behaviours_.reserve(256);
    snapshot_.reserve(256);
}

Scene::~Scene() {
    // Routines first: their frames may hold references into objects.
    scheduler_.Clear();
    behaviours_.clear();
    tickers_.clear();
    inputWidgets_.clear();
    physics_.reset();
    objects_.clear();
}

PhysicsWorld& Scene::Physics() {
    if (!physics_) physics_ = std::make_unique<PhysicsWorld>(*this);
    return *physics_;
}

SceneObject& Scene::NewObject(std::string name, SceneObject* parent, bool isTemplate) {
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
    SceneObject& o = *objects_.back();
    o.template_ = isTemplate;
    if (parent) {
        o.template_ = parent->template_;
        o.transform_.parent_ = parent->Id();
        o.transform_.Touch();
        parent->transform_.children_.push_back(o.Id());
        o.activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return o;
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) { return NewObject(std::move(name), parent, false); }
SceneObject& Scene::CreateTemplate(std::string name) { return NewObject(std::move(name), nullptr, true); }

void Scene::Register(Behaviour& b) {
    b.order_ = ExecutionOrderOf(typeid(b));
    b.sequence_ = nextSequence_++;
    auto at = std::upper_bound(behaviours_.begin(), behaviours_.end(), &b,
                               [](const Behaviour* x, const Behaviour* y) { return x->order_ < y->order_; });
    behaviours_.insert(at, &b);
}

void Scene::Unregister(Behaviour& b) { std::erase(behaviours_, &b); }

void Scene::Awaken(std::vector<SceneObject*>& created) {
    std::vector<Behaviour*> fresh;
    for (SceneObject* o : created)
        for (auto& c : o->components_)
            if (auto* b = c->AsBehaviour()) fresh.push_back(b);
    for (Behaviour* b : fresh) Register(*b);
    std::stable_sort(fresh.begin(), fresh.end(), [](const Behaviour* x, const Behaviour* y) { return x->order_ < y->order_; });
    // Engine components go live first, so behaviours can use them in their creation step.
    for (SceneObject* o : created)
        for (auto& c : o->components_)
            if (!c->AsBehaviour()) c->UpdateLive();
    for (Behaviour* b : fresh) {
        if (b->Object().IsDestroyed()) continue;
        b->created_ = true;
        b->OnCreate();
        b->UpdateLive();
    }
}

void Scene::Activate() {
    if (activated_) return;
    activated_ = true;
    std::vector<SceneObject*> created;
    for (auto& o : objects_)
        if (!o->template_) created.push_back(o.get());
    Awaken(created);
}

namespace {
class RemapVisitor final : public RefVisitor {
public:
    explicit RemapVisitor(const std::vector<std::pair<ObjectId, ObjectId>>& map) : map_(map) {}
    void Visit(ObjectId& id) override {
        for (auto& [from, to] : map_)
            if (from == id) {
                id = to;
                return;
            }
    }

private:
    const std::vector<std::pair<ObjectId, ObjectId>>& map_;
};
}  // namespace

SceneObject& Scene::CopyHierarchy(const SceneObject& original, SceneObject* parent,
                                  std::vector<std::pair<ObjectId, ObjectId>>& map, std::vector<SceneObject*>& created) {
    SceneObject& copy = NewObject(original.name, nullptr, false);
    copy.tag = original.tag;
    copy.layer = original.layer;
    copy.activeSelf_ = original.activeSelf_;
    copy.transform_.SetLocalPositionAndRotation(original.transform_.LocalPosition(), original.transform_.LocalRotation());
    copy.transform_.SetLocalScale(original.transform_.LocalScale());
    if (parent) {
        copy.transform_.parent_ = parent->Id();
        parent->transform_.children_.push_back(copy.Id());
    }
    copy.activeInHierarchy_ = copy.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    map.emplace_back(original.Id(), copy.Id());
    created.push_back(&copy);
    for (auto& c : original.components_) {
        auto clone = c->Clone();
        clone->object_ = &copy;
        clone->live_ = false;
        copy.components_.push_back(std::move(clone));
    }
    for (ObjectId child : original.transform_.children_)
        if (SceneObject* o = SceneObject::Resolve(child)) CopyHierarchy(*o, &copy, map, created);
    return copy;
}

SceneObject& Scene::CloneUnder(const SceneObject& original, SceneObject* parent) {
    return CloneTree(original, parent, nullptr, nullptr);
}

SceneObject& Scene::Clone(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    return CloneTree(original, parent, &position, &rotation);
}

SceneObject& Scene::CloneTree(const SceneObject& original, SceneObject* parent, const Vec3* position, const Quat* rotation) {
    std::vector<std::pair<ObjectId, ObjectId>> map;
    std::vector<SceneObject*> created;
    SceneObject& root = CopyHierarchy(original, parent, map, created);
    // Placed before anything attaches, so bodies and colliders start where the copy stands.
    if (position) root.transform_.SetPositionAndRotation(*position, *rotation);
    RemapVisitor remap(map);
    for (SceneObject* o : created)
        for (auto& c : o->components_) {
            c->Refs(remap);
            c->OnAttached();
        }
    if (activated_) Awaken(created);
    return root;
}

void Scene::Destroy(SceneObject& object) {
    if (object.destroyed_) return;
    if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), &object) == pendingDestroy_.end())
        pendingDestroy_.push_back(&object);
}

bool Scene::IsDestroyPending(const SceneObject& object) const {
    if (pendingDestroy_.empty()) return false;
    for (const SceneObject* o = &object; o; o = o->transform_.Parent())
        if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), o) != pendingDestroy_.end()) return true;
    return false;
}

void Scene::FlushDestroyed() {
    if (pendingDestroy_.empty()) return;
    std::vector<SceneObject*> doomed;
    auto collect = [&doomed](auto& self, SceneObject& o) -> void {
        if (o.destroyed_) return;
        o.destroyed_ = true;
        doomed.push_back(&o);
        for (ObjectId child : o.transform_.children_)
            if (SceneObject* c = SceneObject::Resolve(child)) self(self, *c);
    };
    std::vector<SceneObject*> roots;
    roots.swap(pendingDestroy_);
    for (SceneObject* o : roots) collect(collect, *o);
    for (SceneObject* o : doomed) {
        for (auto& c : o->components_) {
            if (auto* b = c->AsBehaviour()) {
                b->StopAllRoutines();
                Unregister(*b);
            }
            RemoveTicker(c.get());
            RemoveInputWidget(c.get());
            c->UpdateLive();
        }
    }
    for (SceneObject* o : doomed) {
        if (SceneObject* parent = o->transform_.Parent(); parent && !parent->destroyed_)
            std::erase(parent->transform_.children_, o->Id());
    }
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (Live(*o) && o->tag == tag) return o.get();
    return nullptr;
}

void Scene::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    for (auto& o : objects_)
        if (Live(*o) && o->tag == tag) out.push_back(o.get());
}

SceneObject* Scene::Find(std::string_view name, bool includeInactive) const {
    for (auto& o : objects_) {
        if (o->template_ || o->destroyed_) continue;
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (o->name == name) return o.get();
    }
    return nullptr;
}

template <class F>
void Scene::ForEachBehaviour(F&& f) {
    // A snapshot: behaviours added during the pass run from the next one.
    snapshot_.assign(behaviours_.begin(), behaviours_.end());
    const std::uint64_t limit = nextSequence_;
    for (std::size_t i = 0; i < snapshot_.size(); ++i) {
        Behaviour* b = snapshot_[i];
        if (b->sequence_ >= limit) continue;
        // Skip what an earlier call in this pass destroyed or switched off.
        if (!b->IsActiveAndEnabled() || b->Object().IsDestroyed()) continue;
        f(*b);
    }
}

void Scene::RunBeforeFirstFrame() {
    // Index loop: a destroy during the pass only marks, so the list stays stable.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->started_ || !b->IsActiveAndEnabled()) continue;
        b->started_ = true;
        b->BeforeFirstFrame();
    }
}

void Scene::RunFixedUpdate() {
    ForEachBehaviour([](Behaviour& b) {
        if (b.started_) b.FixedUpdate();
    });
}

void Scene::RunUpdate() {
    ForEachBehaviour([](Behaviour& b) {
        if (b.started_) b.Update();
    });
}

void Scene::RunLateUpdate() {
    ForEachBehaviour([](Behaviour& b) {
        if (b.started_) b.LateUpdate();
    });
}

void Scene::DeliverTrigger(SceneObject& o, Collider& other, bool enter) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        auto* b = o.components_[i]->AsBehaviour();
        if (!b || !b->IsActiveAndEnabled()) continue;
        if (enter)
            b->OnTriggerEnter(other);
        else
            b->OnTriggerExit(other);
    }
}

void Scene::DeliverTrigger2D(SceneObject& o, Collider2D& other) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        auto* b = o.components_[i]->AsBehaviour();
        if (b && b->IsActiveAndEnabled()) b->OnTriggerEnter2D(other);
    }
}

void Scene::AddTicker(Component* c) {
    if (std::find(tickers_.begin(), tickers_.end(), c) == tickers_.end()) tickers_.push_back(c);
}
void Scene::RemoveTicker(Component* c) { std::erase(tickers_, c); }
void Scene::AddInputWidget(Component* c) {
    if (std::find(inputWidgets_.begin(), inputWidgets_.end(), c) == inputWidgets_.end()) inputWidgets_.push_back(c);
}
void Scene::RemoveInputWidget(Component* c) { std::erase(inputWidgets_, c); }

void Scene::RunTickers(float dt) {
    for (std::size_t i = 0; i < tickers_.size(); ++i) {
        Component* c = tickers_[i];
        if (c->IsActiveAndEnabled()) c->Tick(dt);
    }
}

}  // namespace tiltyard

namespace tiltyard {
SceneObject* Scene::PausePanel() const {
    SceneObject* panel = SceneObject::Resolve(pausePanel_);
    return panel && !panel->IsDestroyed() ? panel : nullptr;
}
}  // namespace tiltyard
