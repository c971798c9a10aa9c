/*
 * Owns a scene's objects and runs their behaviours phase by phase. Awaken takes a list of new
 * objects, registers their behaviours, updates the engine components and then runs the creation
 * steps in execution order. Live behaviours sit in one sorted list per phase, and RunPhase walks
 * it so that calls may change it underway. Destroy just queues an object; FlushDestroyed later
 * takes it out with its children. Clones of chosen templates, when destroyed whole, are not freed
 * there but go back to their ClonedTree, from which a later clone is renewed.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <typeinfo>

#include "engine/ExecutionOrder.h"
#include "engine/Misuse.h"
#include "engine/physics/PhysicsWorld.h"

namespace tiltyard {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {
    // Room taken up front; a scene with more than 256 behaviours still works, its lists just
    // reallocate.
    behaviours_.reserve(256);
    fixedUpdates_.reserve(256);
    updates_.reserve(256);
    lateUpdates_.reserve(256);
}

Scene::~Scene() {
    // Routines first: their frames may hold references into objects.
    scheduler_.Clear();
    // These lists hold plain pointers to components that objects_ owns, so they are emptied before
    // the objects go.
    behaviours_.clear();
    fixedUpdates_.clear();
    updates_.clear();
    lateUpdates_.clear();
    tickers_.clear();
    inputWidgets_.clear();
    physics_.reset();
    objects_.clear();
    trees_.clear();
}

// Made on first use, so a scene that asks for no physics builds no world.
PhysicsWorld& Scene::Physics() {
    if (!physics_) physics_ = std::make_unique<PhysicsWorld>(*this);
    return *physics_;
}

// A parent decides: its template flag replaces isTemplate, and the child takes on its active
// state. The returned reference stays valid as objects_ grows, because each object has its own
// heap allocation.
SceneObject& Scene::NewObject(std::string name, SceneObject* parent, bool isTemplate) {
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
    ++objectsMade_;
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

// Execution order first, then registration number, so no two registered behaviours tie. Order 0,
// sequence 7 comes before order 5, sequence 2. Neither value may change while a behaviour is in a
// phase list, or the binary searches miss it.
bool Scene::Before(const Behaviour* x, const Behaviour* y) {
    return x->order_ != y->order_ ? x->order_ < y->order_ : x->sequence_ < y->sequence_;
}

// Order, sequence number and phase bits are set before BehaviourLive, which needs all three to
// place the behaviour. Inserting after its equals keeps behaviours_ in registration order within
// one execution order.
void Scene::Register(Behaviour& b) {
    b.order_ = ExecutionOrderOf(typeid(b));
    b.sequence_ = nextSequence_++;
    b.phases_ = b.OwnPhases();
    b.presents_ = b.OnlyPresents();
    auto at = std::upper_bound(behaviours_.begin(), behaviours_.end(), &b,
                               [](const Behaviour* x, const Behaviour* y) { return x->order_ < y->order_; });
    behaviours_.insert(at, &b);
    if (b.IsActiveAndEnabled()) BehaviourLive(b, true);
}

void Scene::Unregister(Behaviour& b) {
    std::erase(behaviours_, &b);
    BehaviourLive(b, false);
    // Zeroed last: Leave searches by sequence number, and zero marks the behaviour as
    // unregistered, so later BehaviourLive calls do nothing.
    b.sequence_ = 0;
}

// Joining a second time changes nothing, just as Leave ignores a behaviour that is not listed.
void Scene::Join(PhaseList& list, Behaviour& b) {
    auto at = std::lower_bound(list.begin(), list.end(), &b, Before);
    if (at == list.end() || *at != &b) list.insert(at, &b);
}

void Scene::Leave(PhaseList& list, Behaviour& b) {
    auto at = std::lower_bound(list.begin(), list.end(), &b, Before);
    if (at != list.end() && *at == &b) list.erase(at);
}

void Scene::BehaviourLive(Behaviour& b, bool live) {
    // Only a registered behaviour is listed.
    if (b.sequence_ == 0) return;
    const std::pair<std::uint32_t, PhaseList*> lists[] = {
        {Behaviour::kFixedUpdate, &fixedUpdates_}, {Behaviour::kUpdate, &updates_}, {Behaviour::kLateUpdate, &lateUpdates_}};
    for (auto [phase, list] : lists) {
        if (!(b.phases_ & phase)) continue;
        if (live)
            Join(*list, b);
        else
            Leave(*list, b);
    }
}

void Scene::Awaken(std::vector<SceneObject*>& created) {
    // The scene's own list, unless a creation step further up is still walking it.
    std::vector<Behaviour*> own;
    // The outermost call reads false here and restores false at the end. A clone made inside an
    // OnCreate reads true and works on its own vector, so the list the outer loop is walking is
    // not cleared under it.
    const bool nested = awakening_;
    awakening_ = true;
    std::vector<Behaviour*>& fresh = nested ? own : awakened_;
    fresh.clear();
    for (SceneObject* o : created)
        for (auto& c : o->components_)
            if (auto* b = c->AsBehaviour()) fresh.push_back(b);
    // All are registered before the first creation step runs, and registering sets order_, the key
    // sorted by below.
    for (Behaviour* b : fresh) Register(*b);
    // By order, keeping the list's order among equals. A clone's few are sorted in place, where a
    // stable sort would take a buffer from the heap every time.
    auto before = [](const Behaviour* x, const Behaviour* y) { return x->order_ < y->order_; };
    if (fresh.size() > 64) {
        std::stable_sort(fresh.begin(), fresh.end(), before);
    } else {
        // An entry moves left past strictly greater orders, so equals keep their places. Orders 5,
        // 0, 5, -1 become 0, 5, 5, -1 and then -1, 0, 5, 5.
        for (std::size_t i = 1; i < fresh.size(); ++i) {
            Behaviour* b = fresh[i];
            std::size_t j = i;
            for (; j > 0 && before(b, fresh[j - 1]); --j) fresh[j] = fresh[j - 1];
            fresh[j] = b;
        }
    }
    // Engine components go live first, so behaviours can use them in their creation step.
    for (SceneObject* o : created)
        for (auto& c : o->components_)
            if (!c->AsBehaviour()) c->UpdateLive();
    for (Behaviour* b : fresh) {
        // An object destroyed by the time its turn comes gets no creation step. created_ is set
        // before OnCreate, so whatever OnCreate calls already sees it set.
        if (b->Object().IsDestroyed()) continue;
        b->created_ = true;
        b->OnCreate();
        b->UpdateLive();
    }
    awakening_ = nested;
}

void Scene::Activate() {
    if (activated_) return;
    // Set before Awaken, so a clone made in a creation step is awakened by its own CloneTree call.
    activated_ = true;
    // Gathered first, because creation steps may add to objects_ while Awaken runs. Templates are
    // left out and stay asleep.
    std::vector<SceneObject*> created;
    for (auto& o : objects_)
        if (!o->template_) created.push_back(o.get());
    Awaken(created);
}

namespace {
class RemapVisitor final : public RefVisitor {
public:
    explicit RemapVisitor(const std::vector<std::pair<ObjectId, ObjectId>>& map) : map_(map) {}
    // Points an id inside the copied tree at its copy and leaves others alone. With the pairs 4 to
    // 9 and 5 to 10, a reference to 5 becomes 10, while one to 7 still means the same outside
    // object.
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

// Shared by new and renewed clones. The parent must have been taken over first, as its
// activeInHierarchy_ is read here. The map and the created list fill parent before child, the
// order in which a ClonedTree stores its objects.
void Scene::TakeOver(SceneObject& copy, const SceneObject& original, SceneObject* parent,
                     std::vector<std::pair<ObjectId, ObjectId>>& map, std::vector<SceneObject*>& created) {
    copy.tag = original.tag;
    copy.layer = original.layer;
    copy.activeSelf_ = original.activeSelf_;
    copy.transform_.SetLocalPositionAndRotation(original.transform_.LocalPosition(), original.transform_.LocalRotation());
    copy.transform_.SetLocalScale(original.transform_.LocalScale());
    copy.transform_.parent_ = parent ? parent->Id() : ObjectId{};
    if (parent) parent->transform_.children_.push_back(copy.Id());
    copy.activeInHierarchy_ = copy.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    map.emplace_back(original.Id(), copy.Id());
    created.push_back(&copy);
}

SceneObject& Scene::CopyHierarchy(const SceneObject& original, SceneObject* parent,
                                  std::vector<std::pair<ObjectId, ObjectId>>& map, std::vector<SceneObject*>& created) {
    // Made without a parent, since TakeOver does the linking; linking in both would list the child
    // twice.
    SceneObject& copy = NewObject(original.name, nullptr, false);
    TakeOver(copy, original, parent, map, created);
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

// Position and rotation come together or not at all. Null keeps the original's local placement
// under the new parent.
SceneObject& Scene::CloneTree(const SceneObject& original, SceneObject* parent, const Vec3* position, const Quat* rotation) {
    // The scene's own lists, unless a clone made inside this one's creation step holds them.
    std::vector<std::pair<ObjectId, ObjectId>> ownMap;
    std::vector<SceneObject*> ownCreated;
    const bool nested = cloning_;
    cloning_ = true;
    auto& map = nested ? ownMap : cloneMap_;
    auto& created = nested ? ownCreated : cloneCreated_;
    map.clear();
    created.clear();
    ClonedTree* spare = SpareOf(original);
    std::size_t next = 0;
    SceneObject& root = spare ? RenewHierarchy(original, parent, *spare, next, map, created)
                              : CopyHierarchy(original, parent, map, created);
    // The template is marked for reuse but had no fitting spare. The fresh copy gets a tree
    // record, an unused one if there is one, so that it can return as a spare once destroyed.
    if (!spare && std::find(reused_.begin(), reused_.end(), original.Id()) != reused_.end()) {
        auto unused = std::find_if(trees_.begin(), trees_.end(),
                                   [](const auto& t) { return t->state == ClonedTree::State::Unused; });
        spare = unused != trees_.end() ? unused->get() : trees_.emplace_back(std::make_unique<ClonedTree>()).get();
        spare->original = original.Id();
    }
    if (spare) KeepTree(*spare, created);
    // Placed before anything attaches, so bodies and colliders start where the copy stands.
    if (position) root.transform_.SetPositionAndRotation(*position, *rotation);
    // Waits until the whole tree exists, so a reference to an object copied later is found in the
    // map too. Before activation the clone is not awakened here; Activate does that with the rest.
    RemapVisitor remap(map);
    for (SceneObject* o : created)
        for (auto& c : o->components_) {
            c->Refs(remap);
            c->OnAttached();
        }
    // Held through the creation steps too, which walk the list while they may clone.
    if (activated_) Awaken(created);
    cloning_ = nested;
    return root;
}

// --- clones kept for reuse ---

void Scene::ReuseClonesOf(const SceneObject& original, int spares) {
    if (!original.template_) {
        ReportMisuse("Scene: \"" + original.name + "\" is not a template; only a template's clones are kept for reuse");
        return;
    }
    // Calling again for a listed template just adds spares. With spares at 0 the template is
    // merely marked: its clones are copied at first and become spares when destroyed.
    if (std::find(reused_.begin(), reused_.end(), original.Id()) == reused_.end()) reused_.push_back(original.Id());
    for (int i = 0; i < spares; ++i) {
        auto tree = std::make_unique<ClonedTree>();
        tree->original = original.Id();
        MakeSpare(original, *tree);
        tree->live.reserve(tree->spare.size());
        tree->state = ClonedTree::State::Spare;
        trees_.push_back(std::move(tree));
    }
    // Every kept object may go in one frame, and come back listed: the lists that takes are
    // grown now.
    std::size_t kept = 0;
    // A live tree still has its emptied slots in spare, so the larger list counts, not the sum.
    // Two trees of 3 objects and one of 5 give 11.
    for (const auto& tree : trees_) kept += std::max(tree->spare.size(), tree->live.size());
    doomed_.reserve(kept);
    destroyRoots_.reserve(kept);
    pendingDestroy_.reserve(kept);
    SceneObject::ReserveRegistry(spares > 0 ? kept : 0);
}

// Stores the copies flat, parent before child, without linking them; the shape is read from the
// template again on renewal. SpareFits and RenewHierarchy must walk in this same order, as
// position alone matches a kept object to its original.
void Scene::MakeSpare(const SceneObject& original, ClonedTree& tree) {
    // Off the registry and off the object list: nothing finds it, nothing in it runs.
    auto spare = std::unique_ptr<SceneObject>(new SceneObject(*this, original.name, false));
    ++objectsMade_;
    for (auto& c : original.components_) {
        auto clone = c->Clone();
        clone->object_ = spare.get();
        clone->live_ = false;
        clone->OnMadeSpare(*c);
        spare->components_.push_back(std::move(clone));
    }
    spare->transform_.children_.reserve(original.transform_.children_.size());
    tree.spare.push_back(std::move(spare));
    for (ObjectId child : original.transform_.children_)
        if (SceneObject* o = SceneObject::Resolve(child)) MakeSpare(*o, tree);
}

Scene::ClonedTree* Scene::SpareOf(const SceneObject& original) {
    if (reused_.empty() || !original.template_) return nullptr;
    for (auto& tree : trees_) {
        if (tree->state != ClonedTree::State::Spare || tree->original != original.Id()) continue;
        std::size_t next = 0;
        // Both tests are needed. With 3 objects kept, a template grown to 4 fails inside SpareFits
        // when next reaches 3, while one that lost its last child passes the walk but leaves next
        // at 2.
        if (SpareFits(original, *tree, next) && next == tree->spare.size()) return tree.get();
        // The template has changed since: what was kept no longer matches it.
        tree->spare.clear();
        tree->state = ClonedTree::State::Unused;
    }
    return nullptr;
}

// next is the place in the flat spare list and advances once per object across the whole
// recursion. Components are paired by index, so their counts are compared first.
bool Scene::SpareFits(const SceneObject& original, const ClonedTree& tree, std::size_t& next) const {
    if (next >= tree.spare.size()) return false;
    const SceneObject& kept = *tree.spare[next++];
    if (kept.components_.size() != original.components_.size()) return false;
    for (std::size_t i = 0; i < kept.components_.size(); ++i)
        if (!kept.components_[i]->CanRenewFrom(*original.components_[i])) return false;
    for (ObjectId child : original.transform_.children_)
        if (const SceneObject* o = SceneObject::Resolve(child))
            if (!SpareFits(*o, tree, next)) return false;
    return true;
}

SceneObject& Scene::RenewHierarchy(const SceneObject& original, SceneObject* parent, ClonedTree& tree, std::size_t& next,
                                   std::vector<std::pair<ObjectId, ObjectId>>& map, std::vector<SceneObject*>& created) {
    // Field for field what CopyHierarchy gives a new object.
    SceneObject& copy = *tree.spare[next++];
    // Enlisted before TakeOver, which records its Id(). Moving the pointer below leaves an empty
    // slot in spare, but the object keeps its address, so the reference stays good.
    copy.Enlist();
    objects_.push_back(std::move(tree.spare[next - 1]));
    copy.name = original.name;
    copy.template_ = false;
    // A tree that came back through FlushDestroyed still carries its destroyed marks and old child
    // ids.
    copy.destroyed_ = false;
    copy.transform_.children_.clear();
    TakeOver(copy, original, parent, map, created);
    for (std::size_t i = 0; i < copy.components_.size(); ++i) {
        Component& c = *copy.components_[i];
        c.Renew(*original.components_[i]);
        c.object_ = &copy;
        c.live_ = false;
    }
    for (ObjectId child : original.transform_.children_)
        if (SceneObject* o = SceneObject::Resolve(child)) RenewHierarchy(*o, &copy, tree, next, map, created);
    return copy;
}

// Links a clone and its tree both ways. keptTree_ is an index into trees_, whose records are not
// erased while the scene lives; keptAt_ is the slot the object goes back to.
void Scene::KeepTree(ClonedTree& tree, const std::vector<SceneObject*>& created) {
    const int index = static_cast<int>(std::find_if(trees_.begin(), trees_.end(), [&tree](const auto& t) { return t.get() == &tree; }) -
                                       trees_.begin());
    tree.state = ClonedTree::State::Live;
    tree.live.assign(created.begin(), created.end());
    // A first-time copy gets its empty slots here; a renewed tree already has the right number.
    tree.spare.resize(created.size());
    for (std::size_t i = 0; i < created.size(); ++i) {
        created[i]->keptTree_ = index;
        created[i]->keptAt_ = static_cast<std::uint32_t>(i);
    }
}

void Scene::SortOutTrees() {
    // A clone destroyed whole is kept; one that loses only some objects is not kept at all.
    for (auto& tree : trees_) {
        if (tree->state != ClonedTree::State::Live) continue;
        std::size_t gone = 0;
        for (const SceneObject* o : tree->live) gone += o->destroyed_ ? 1 : 0;
        if (gone == 0) continue;
        // Of 4 objects, 4 gone means Going, and FlushDestroyed puts them back. With 1 gone, that
        // one is freed and the other 3 live on as ordinary objects, their keptTree_ reset to -1.
        if (gone == tree->live.size()) {
            tree->state = ClonedTree::State::Going;
            continue;
        }
        for (SceneObject* o : tree->live) o->keptTree_ = -1;
        tree->live.clear();
        tree->spare.clear();
        tree->state = ClonedTree::State::Unused;
    }
}

// Queues the object once; it stays whole until FlushDestroyed, so references to it hold for the
// rest of the frame.
void Scene::Destroy(SceneObject& object) {
    if (object.destroyed_) return;
    if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), &object) == pendingDestroy_.end())
        pendingDestroy_.push_back(&object);
}

// A queued ancestor counts too, since FlushDestroyed takes the whole subtree.
bool Scene::IsDestroyPending(const SceneObject& object) const {
    if (pendingDestroy_.empty()) return false;
    for (const SceneObject* o = &object; o; o = o->transform_.Parent())
        if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), o) != pendingDestroy_.end()) return true;
    return false;
}

void Scene::FlushDestroyed() {
    if (pendingDestroy_.empty()) return;
    // The scene's own lists, so a frame that destroys something allocates nothing for it.
    std::vector<SceneObject*>& doomed = doomed_;
    doomed.clear();
    auto collect = [&doomed](auto& self, SceneObject& o) -> void {
        // An object queued along with its parent is collected once, whichever of the two comes
        // first.
        if (o.destroyed_) return;
        o.destroyed_ = true;
        doomed.push_back(&o);
        for (ObjectId child : o.transform_.children_)
            if (SceneObject* c = SceneObject::Resolve(child)) self(self, *c);
    };
    std::vector<SceneObject*>& roots = destroyRoots_;
    roots.clear();
    // Swapped out so that a Destroy called from the steps below lands in pendingDestroy_ for the
    // next flush, not in the list being walked.
    roots.swap(pendingDestroy_);
    for (SceneObject* o : roots) collect(collect, *o);
    // The marking is complete before this pass and no object is freed during it, so code set off
    // here can still reach the other doomed objects.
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
        // A destroyed parent is left alone: its child list goes with it or is cleared on renewal.
        if (SceneObject* parent = o->transform_.Parent(); parent && !parent->destroyed_)
            std::erase(parent->transform_.children_, o->Id());
    }
    // Has to run before the loop below frees objects, because it reads their marks through the
    // live lists.
    SortOutTrees();
    // In list order, as the slots they free are handed out again last freed first.
    std::size_t kept = 0;
    // Closes the gaps in place and keeps the order: with B and D destroyed, A B C D E becomes A C
    // E and kept ends at 3.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        std::unique_ptr<SceneObject>& o = objects_[i];
        if (!o->destroyed_) {
            if (kept != i) objects_[kept] = std::move(o);
            ++kept;
            continue;
        }
        ClonedTree* tree = o->keptTree_ >= 0 ? trees_[static_cast<std::size_t>(o->keptTree_)].get() : nullptr;
        if (tree && tree->state == ClonedTree::State::Going) {
            o->Unlist();
            o->keptTree_ = -1;
            // Back in its old slot, so the spare list matches the template's walking order again.
            tree->spare[o->keptAt_] = std::move(o);
        } else {
            o.reset();
        }
    }
    objects_.resize(kept);
    // Done after the loop, as each object of a tree checks for Going on its way back.
    for (auto& tree : trees_)
        if (tree->state == ClonedTree::State::Going) {
            tree->live.clear();
            tree->state = ClonedTree::State::Spare;
        }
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

// The first match in list order wins. Templates are not found even with includeInactive.
SceneObject* Scene::Find(std::string_view name, bool includeInactive) const {
    for (auto& o : objects_) {
        if (o->template_ || o->destroyed_) continue;
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (o->name == name) return o.get();
    }
    return nullptr;
}

template <class F>
void Scene::RunPhase(const PhaseList& list, F&& f) {
    // Behaviours registered during the pass run from the next one.
    const std::uint64_t limit = nextSequence_;
    // If B switches itself off in A B C, the list becomes A C, and the search past B's place gives
    // index 1, so C is next. A plain ++i would skip C.
    for (std::size_t i = 0; i < list.size();) {
        Behaviour* b = list[i];
        if (b->started_ && b->sequence_ < limit) f(*b);
        // A call may switch behaviours on or off, itself included, which moves the list under
        // the pass: it goes on after b's place in the order, so none runs twice.
        if (i < list.size() && list[i] == b)
            ++i;
        else
            i = static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), b, Before) - list.begin());
    }
}

void Scene::RunBeforeFirstFrame() {
    // Index loop: a destroy during the pass only marks, so the list stays stable.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->started_ || !b->IsActiveAndEnabled()) continue;
        // Set before the call, which may register others. An insert ahead of i shifts b to i + 1,
        // where it is met again and skipped. The newcomer gets its turn in the next call, and
        // until then RunPhase leaves it out.
        b->started_ = true;
        b->BeforeFirstFrame();
    }
}

void Scene::RunFixedUpdate() {
    RunPhase(fixedUpdates_, [](Behaviour& b) { b.FixedUpdate(); });
}

void Scene::RunUpdate() {
    RunPhase(updates_, [](Behaviour& b) { b.Update(); });
}

void Scene::RunLateUpdate(bool presentationWatched) {
    RunPhase(lateUpdates_, [presentationWatched](Behaviour& b) {
        // presents_ was read from OnlyPresents when the behaviour was registered, so a later
        // change of that answer has no effect here.
        if (presentationWatched || !b.presents_) b.LateUpdate();
    });
}

void Scene::DeliverTrigger(SceneObject& o, Collider& other, bool enter) {
    // The size and each behaviour's state are read anew at every step, so a handler may add
    // components, or switch off a later behaviour, which then gets no call.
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
    // Listed once, so a component ticks once per pass however often it is added.
    if (std::find(tickers_.begin(), tickers_.end(), c) == tickers_.end()) tickers_.push_back(c);
}
void Scene::RemoveTicker(Component* c) { std::erase(tickers_, c); }
void Scene::AddInputWidget(Component* c) {
    if (std::find(inputWidgets_.begin(), inputWidgets_.end(), c) == inputWidgets_.end()) inputWidgets_.push_back(c);
}
void Scene::RemoveInputWidget(Component* c) { std::erase(inputWidgets_, c); }

void Scene::RunTickers(float dt) {
    // A ticker added during a Tick goes to the end and still ticks in this pass, unlike a
    // behaviour registered during RunPhase.
    for (std::size_t i = 0; i < tickers_.size(); ++i) {
        Component* c = tickers_[i];
        if (c->IsActiveAndEnabled()) c->Tick(dt);
    }
}

}  // namespace tiltyard

namespace tiltyard {
// The panel is looked up by id on each call, and one already destroyed yields null.
SceneObject* Scene::PausePanel() const {
    SceneObject* panel = SceneObject::Resolve(pausePanel_);
    return panel && !panel->IsDestroyed() ? panel : nullptr;
}
}  // namespace tiltyard
