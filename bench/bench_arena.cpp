// The arena headless: one frame with ten riders and the props standing, the heap allocations
// of steady frames and of frames with a smash, a knock-out or a replacement, those of the frames
// that replace a rider over a whole match, a whole bots-only match, and the scale table
// (riders x props) beside two floors measured in the same frames: a bare Bullet world with the
// same trigger set, and Bullet's own step of the match's world (every body the match has, thrown
// riders, lances and debris as they occur). Frames and matches run watched (everything computed,
// as a drawn or fully reported run does) and unwatched (the quick path of a study).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "bench_data_dir.h"
#include "app/HeadlessRunner.h"
#include "arena/ChikenCollision.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/Scores.h"
#include "content/ArenaScene.h"
#include "content/GameContent.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/physics/PhysicsWorld.h"

using namespace tiltyard;

namespace {
app::Options ArenaOptions(const BenchDataDir& dir, double seconds) {
    app::Options o;
    o.headless = true;
    o.scene = std::to_string(2);  // the arena
    o.seed = 3;
    o.seconds = seconds;
    o.botsOnly = true;
    o.dataDir = dir.path.string();
    return o;
}

// Frames of a fresh match from its second second on: the riders are spread out and riding,
// and nearly every prop still stands. A window this short keeps them standing.
constexpr int kWarmUpFrames = 60;
constexpr int kWindowFrames = 180;

// A 125 s bots-only arena match, its log kept quiet.
void StartMatch(app::HeadlessSession& session, const BenchDataDir& dir, bool watched = true) {
    Log().quiet = true;
    session.runtime.presentationWatched = watched;
    std::string error;
    if (!session.Start(ArenaOptions(dir, 125), error)) std::abort();
}

void StartFreshMatch(app::HeadlessSession& session, const BenchDataDir& dir, bool watched = true) {
    StartMatch(session, dir, watched);
    for (int f = 0; f < kWarmUpFrames; ++f) session.Frame();
}

void BM_ArenaFrame(benchmark::State& state) {
    const bool watched = state.range(0) != 0;
    BenchDataDir dir;
    auto session = std::make_unique<app::HeadlessSession>();
    StartFreshMatch(*session, dir, watched);
    const int propsAtStart = Scores::Instance()->destructObjectCount;
    int frame = 0;
    double standing = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        if (frame == kWindowFrames) {
            state.PauseTiming();
            session.reset();
            session = std::make_unique<app::HeadlessSession>();
            StartFreshMatch(*session, dir, watched);
            frame = 0;
            state.ResumeTiming();
        }
        session->Frame();
        ++frame;
        ++frames;
        standing += Scores::Instance()->destructObjectCount;
    }
    state.counters["props_at_start"] = propsAtStart;
    state.counters["props_standing"] = standing / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_ArenaFrame)->ArgName("watched")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

double Median(std::vector<std::uint64_t> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return static_cast<double>(v[v.size() / 2]);
}
double Most(const std::vector<std::uint64_t>& v) { return v.empty() ? 0.0 : static_cast<double>(*std::max_element(v.begin(), v.end())); }

// The knock-outs the match has counted.
int KnockOutsOf(const Scores& scores) { return scores.TheMatch() ? scores.TheMatch()->KnockOuts() : 0; }

int PointsOf(const std::vector<Ref<EnemyMain>>& roster) {
    int sum = 0;
    for (const Ref<EnemyMain>& rider : roster)
        if (rider) sum += rider->scores;
    return sum;
}

// Heap allocations (Bullet's included) frame by frame over the same window, twice as long so
// knock-outs and replacements happen in it. A frame with a smash, a knock-out or a replacement
// is told from a steady one by the scoreboard and the roster; replacements (a roster slot taken
// by a new rider) are counted apart from smashes and knock-outs.
void BM_ArenaFrameAllocations(benchmark::State& state) {
    BenchDataDir dir;
    std::vector<std::uint64_t> steady, events, smashesAndKnockOuts, replacements;
    std::uint64_t bullet = 0, bulletRequests = 0;
    for (auto _ : state) {
        app::HeadlessSession session;
        StartFreshMatch(session, dir);
        std::vector<Ref<EnemyMain>> roster = EnemysList::Instance()->enemyMainList;
        // What an event starts is finished in the frames after it, up to and including the first
        // one with a physics step (the physics takes new and changed bodies in at its step, a new
        // rider sets itself up in the next frame): they count with the event.
        enum class Tail { None, SmashOrKnockOut, Replacement } tail = Tail::None;
        for (int f = 0; f < 4 * kWindowFrames; ++f) {
            const Scores& scores = *Scores::Instance();
            const int props = scores.destructObjectCount, knockOuts = KnockOutsOf(scores), points = PointsOf(roster);
            const std::vector<Ref<EnemyMain>> before = roster;
            const double accumulated = Time().fixedAccumulator;
            const auto allocationsAt = bench::AllocationCount();
            const auto bulletAt = bench::BulletAllocationCount();
            const auto requestsAt = bench::BulletRequestCount();
            session.Frame();
            const auto made = bench::AllocationCount() - allocationsAt;
            bullet += bench::BulletAllocationCount() - bulletAt;
            bulletRequests += bench::BulletRequestCount() - requestsAt;
            const bool stepped = Time().fixedAccumulator < accumulated + Time().frameDelta - 1e-9;
            roster = EnemysList::Instance()->enemyMainList;
            const bool replaced = roster != before;
            const bool smashOrKnockOut = scores.destructObjectCount != props || KnockOutsOf(scores) != knockOuts || PointsOf(roster) != points;
            Tail kind = tail;
            if (replaced)
                kind = Tail::Replacement;
            else if (smashOrKnockOut && kind == Tail::None)
                kind = Tail::SmashOrKnockOut;
            if (kind == Tail::None) {
                steady.push_back(made);
                continue;
            }
            events.push_back(made);
            (kind == Tail::Replacement ? replacements : smashesAndKnockOuts).push_back(made);
            // The event's own frame always hands on; a tail frame ends the tail once it stepped.
            tail = (replaced || smashOrKnockOut || !stepped) ? kind : Tail::None;
        }
    }
    state.counters["steady_frames"] = static_cast<double>(steady.size());
    state.counters["steady_allocations_max"] = Most(steady);
    state.counters["frames_without_allocation"] =
        steady.empty() ? 0.0 : static_cast<double>(std::count(steady.begin(), steady.end(), 0u)) / static_cast<double>(steady.size());
    state.counters["event_frames"] = static_cast<double>(events.size());
    state.counters["event_allocations_median"] = Median(events);
    state.counters["event_allocations_max"] = Most(events);
    state.counters["smash_knockout_frames"] = static_cast<double>(smashesAndKnockOuts.size());
    state.counters["smash_knockout_allocations_median"] = Median(smashesAndKnockOuts);
    state.counters["smash_knockout_allocations_max"] = Most(smashesAndKnockOuts);
    state.counters["replacement_frames"] = static_cast<double>(replacements.size());
    state.counters["replacement_allocations_median"] = Median(replacements);
    state.counters["replacement_allocations_max"] = Most(replacements);
    state.counters["bullet_allocations"] = static_cast<double>(bullet);
    state.counters["bullet_requests"] = static_cast<double>(bulletRequests);
    // What the pool holds for Bullet by now, free blocks and blocks in use.
    state.counters["bullet_pool_kib"] = static_cast<double>(physics::PhysicsMemory().heldBytes) / 1024.0;
}
BENCHMARK(BM_ArenaFrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(3);
// Heap allocations (Bullet's included) of each frame in which a knocked-out rider is replaced,
// with the frame after it (the physics takes the new rider in), over a whole bots-only match.
// A slot's first replacement gets objects that have never ridden (their physics is built for the
// first time); every later one renews those of a rider that went before.
void BM_ReplacementAllocations(benchmark::State& state) {
    BenchDataDir dir;
    std::vector<std::uint64_t> first, later;
    for (auto _ : state) {
        app::HeadlessSession session;
        StartMatch(session, dir);
        std::vector<int> replaced(EnemysList::Instance()->enemyMainList.size(), 0);
        std::vector<Ref<EnemyMain>> roster = EnemysList::Instance()->enemyMainList;
        for (long f = 0; f < session.FramesToRun(); ++f) {
            const auto at = bench::AllocationCount();
            session.Frame();
            const std::vector<Ref<EnemyMain>>& now = EnemysList::Instance()->enemyMainList;
            if (now == roster) continue;
            bool firstTime = false;
            for (std::size_t slot = 0; slot < now.size() && slot < roster.size(); ++slot)
                if (!(now[slot] == roster[slot])) firstTime = replaced[slot]++ == 0 || firstTime;
            roster = now;
            if (++f < session.FramesToRun()) session.Frame();
            roster = EnemysList::Instance()->enemyMainList;
            (firstTime ? first : later).push_back(bench::AllocationCount() - at);
        }
    }
    state.counters["first_replacements"] = static_cast<double>(first.size());
    state.counters["first_allocations_median"] = Median(first);
    state.counters["first_allocations_max"] = Most(first);
    state.counters["later_replacements"] = static_cast<double>(later.size());
    state.counters["later_allocations_median"] = Median(later);
    state.counters["later_allocations_max"] = Most(later);
}
BENCHMARK(BM_ReplacementAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

// Match seconds per wall second of one core, unwatched and watched, for the goals.
double matchRates[2] = {0, 0};
// The same per second of processor time: steadier on a busy machine.
double matchCpuRates[2] = {0, 0};

// A whole bots-only match: the two-minute countdown and the win pop-up, as match seconds
// played per second of processor time and per second of the wall clock (the set-up included).
void BM_BotsOnlyMatch(benchmark::State& state) {
    const bool watched = state.range(0) != 0;
    BenchDataDir dir;
    double wall = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        app::HeadlessSession session;
        StartMatch(session, dir, watched);
        for (long f = 0; f < session.FramesToRun(); ++f) session.Frame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double played = 125.0 * static_cast<double>(state.iterations());
    matchRates[watched ? 1 : 0] = wall > 0 ? played / wall : 0;
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    matchCpuRates[watched ? 1 : 0] = cpu > 0 ? played / cpu : 0;
    state.counters["match_seconds_per_wall_second"] = wall > 0 ? played / wall : 0;
    state.counters["match_seconds_per_cpu_second"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotsOnlyMatch)->ArgName("watched")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

namespace {

// --- the scale table and the bare-physics floor ---

// The same trigger set in a bare Bullet world: each rider's mount volume, hit volume and lance
// as kinematic triggers, the props as static triggers, the fence as static solids; stepped at
// the fixed rate with the riders' volumes placed where the arena's were at that step. Only the
// broadphase works: a pair whose bounds meet is counted, nothing more, the least any trigger
// test can do.
class PhysicsFloor {
public:
    PhysicsFloor() {
        world_.setForceUpdateAllAabbs(false);
        dispatcher_.setNearCallback(CountPair);
    }
    ~PhysicsFloor() {
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
    }

    // A collider's volume as it stands now; moving ones are placed each step by Place().
    int Add(const Collider& c, bool moving) {
        btCollisionShape* shape = nullptr;
        const Vec3 scale = c.Object().transform().LossyScale();
        if (c.shape == ColliderShape::Box) {
            const Vec3 half{c.size.x * scale.x / 2, c.size.y * scale.y / 2, c.size.z * scale.z / 2};
            shape = shapes_.emplace_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z))).get();
        } else if (c.shape == ColliderShape::Sphere) {
            shape = shapes_.emplace_back(std::make_unique<btSphereShape>(c.radius)).get();
        } else {
            const float cylinder = std::max(c.height - 2 * c.radius, 0.0f);
            if (c.axis == 0)
                shape = shapes_.emplace_back(std::make_unique<btCapsuleShapeX>(c.radius, cylinder)).get();
            else if (c.axis == 2)
                shape = shapes_.emplace_back(std::make_unique<btCapsuleShapeZ>(c.radius, cylinder)).get();
            else
                shape = shapes_.emplace_back(std::make_unique<btCapsuleShape>(c.radius, cylinder)).get();
        }
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object->setCollisionFlags(flags);
        object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        object->setWorldTransform(Placement(c));
        // Resting statics never meet each other, as in the game's world.
        const int group = moving ? 2 : 1;
        world_.addCollisionObject(object.get(), group, moving ? 3 : 2);
        objects_.push_back(std::move(object));
        centres_.push_back(c.center);
        return static_cast<int>(objects_.size()) - 1;
    }
    static btTransform Placement(const Collider& c) {
        const Transform& t = c.Object().transform();
        const Vec3 p = t.TransformPoint(c.center);
        const Quat q = t.Rotation();
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }
    void Place(int index, const btTransform& placement) { objects_[static_cast<std::size_t>(index)]->setWorldTransform(placement); }
    // One step; returns the pairs the broadphase holds, so the work cannot be left out.
    int Step() {
        touching = 0;
        world_.stepSimulation(TimeState::kFixedStep, 0);
        return touching;
    }

private:
    static inline int touching = 0;
    static void CountPair(btBroadphasePair& pair, btCollisionDispatcher&, const btDispatcherInfo&) {
        if (TestAabbAgainstAabb2(pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax, pair.m_pProxy1->m_aabbMin, pair.m_pProxy1->m_aabbMax))
            ++touching;
    }
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<Vec3> centres_;
};

constexpr int kScaleSceneIndex = 90;

// A bots-only arena of `riders` riders and `props` props, built after the real arena so the
// session's set-up (settings, accounts) is the game's own.
void StartScaleMatch(app::HeadlessSession& session, const BenchDataDir& dir, int riders, int props, bool watched, int& propsBuilt) {
    StartMatch(session, dir, watched);
    Runtime& runtime = session.runtime;
    runtime.RegisterScene(
        kScaleSceneIndex, "ScaleArena",
        [riders, props](Scene& scene) {
            content::ArenaTuning t = content::ArenaDefaults();
            t.enemysCount = riders - 1;
            t.propCount = props;
            content::BuildArena(scene, t);
        },
        runtime.Account(content::kArenaScene));
    runtime.LoadSceneNow(kScaleSceneIndex);
    propsBuilt = Scores::Instance()->destructObjectCount;
    for (int f = 0; f < kWarmUpFrames; ++f) session.Frame();
}

// A rider's three trigger volumes: mount, hit volume, lance (null where it has none).
std::array<const Collider*, 3> VolumesOf(const EnemyMain* rider) {
    if (!rider) return {};
    return {rider->chikenCollision ? rider->chikenCollision->Object().GetComponent<Collider>() : nullptr,
            rider->mainCollider.Get(), rider->sword.Get()};
}

// The trigger volumes of the match as it stands, mirrored into the floor. The moving ones come
// back by roster position, three to a rider (-1 where a rider has none): a replacement takes
// its slot and its volumes.
std::vector<int> MirrorInto(PhysicsFloor& floor, Scene& scene) {
    std::vector<int> moving;
    for (const Ref<EnemyMain>& ref : EnemysList::Instance()->enemyMainList)
        for (const Collider* c : VolumesOf(ref.Get())) moving.push_back(c ? floor.Add(*c, true) : -1);
    for (const auto& object : scene.Objects()) {
        if (!object->activeInHierarchy() || object->IsTemplate()) continue;
        if (!object->CompareTag("Destruct") && !object->CompareTag("DestructChest") && !object->CompareTag("Fance")) continue;
        if (const Collider* c = object->GetComponent<Collider>()) floor.Add(*c, false);
    }
    return moving;
}

struct ScaleRow {
    double arenaMicros = 0, floorMicros = 0;
    int props = 0;
    double smashedPerSecond = 0;  // props smashed a match second: each throws debris into the solver
    double bulletMicros = 0;      // Bullet's own step of the match's world, wall clock
    double arenaWallMicros = 0;   // the frame on the wall clock, beside Bullet's step
    double maxMicros = 0;         // the slowest frame, processor time
    int propsBuilt = 0;           // before the warm-up, in which crowded riders smash some
    double propsStanding = 0;     // on average over the timed frames
};
// riders, props, watched
std::map<std::tuple<int, int, int>, ScaleRow> scaleRows;

// This thread's processor time in microseconds: on a machine shared with other work it moves
// far less than the wall clock.
double ThreadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// One arena frame of `riders` x `props` (timed), then the floor's steps due in that frame with
// the riders' volumes where the arena had them (timed apart). Both are processor time per 1/60 s
// frame.
void BM_ArenaScale(benchmark::State& state) {
    const int riders = static_cast<int>(state.range(0)), props = static_cast<int>(state.range(1));
    const bool watched = state.range(2) != 0;
    int propsBuilt = 0;
    BenchDataDir dir;
    auto session = std::make_unique<app::HeadlessSession>();
    auto floor = std::make_unique<PhysicsFloor>();
    std::vector<int> moving;
    std::vector<std::pair<int, btTransform>> placements;
    auto fresh = [&] {
        floor.reset();
        session.reset();
        session = std::make_unique<app::HeadlessSession>();
        StartScaleMatch(*session, dir, riders, props, watched, propsBuilt);
        floor = std::make_unique<PhysicsFloor>();
        moving = MirrorInto(*floor, *session->runtime.ActiveScene());
    };
    fresh();
    const int propsAtStart = Scores::Instance()->destructObjectCount;
    double arena = 0, floorTime = 0, due = 0, bullet = 0, arenaWall = 0, slowest = 0, standingSum = 0;
    std::uint64_t frames = 0, pairs = 0, smashed = 0;
    int frame = 0;
    for (auto _ : state) {
        if (frame == kWindowFrames) {
            fresh();
            frame = 0;
        }
        const int standing = Scores::Instance()->destructObjectCount;
        standingSum += standing;
        const double accumulated = Time().fixedAccumulator;
        const auto wallStart = std::chrono::steady_clock::now();
        const double start = ThreadMicros();
        session->Frame();
        const double spent = ThreadMicros() - start;
        arenaWall += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wallStart).count();
        slowest = std::max(slowest, spent);
        // A 1/60 s frame holds at most one 0.02 s step.
        if (Time().fixedAccumulator < accumulated + Time().frameDelta - 1e-9)
            bullet += session->runtime.ActiveScene()->Physics().LastStepTimings().bulletMicros;
        smashed += static_cast<std::uint64_t>(std::max(0, standing - Scores::Instance()->destructObjectCount));
        placements.clear();
        const auto& roster = EnemysList::Instance()->enemyMainList;
        for (std::size_t slot = 0; slot < roster.size() && 3 * slot + 2 < moving.size(); ++slot) {
            const auto volumes = VolumesOf(roster[slot].Get());
            for (std::size_t k = 0; k < 3; ++k)
                if (volumes[k] && moving[3 * slot + k] >= 0) placements.emplace_back(moving[3 * slot + k], PhysicsFloor::Placement(*volumes[k]));
        }
        const double floorStart = ThreadMicros();
        for (const auto& [index, placement] : placements) floor->Place(index, placement);
        for (due += app::kHeadlessFrameDelta; due >= TimeState::kFixedStep - 1e-6; due -= TimeState::kFixedStep) pairs += floor->Step();
        const double floorSpent = ThreadMicros() - floorStart;
        state.SetIterationTime((spent + floorSpent) * 1e-6);
        arena += spent;
        floorTime += floorSpent;
        ++frame;
        ++frames;
    }
    const double n = static_cast<double>(frames ? frames : 1);
    ScaleRow& row = scaleRows[{riders, props, watched ? 1 : 0}];
    row = {arena / n, floorTime / n, propsAtStart, static_cast<double>(smashed) / (n * app::kHeadlessFrameDelta),
           bullet / n, arenaWall / n, slowest, propsBuilt, standingSum / n};
    state.counters["arena_us"] = row.arenaMicros;
    state.counters["arena_max_us"] = row.maxMicros;
    state.counters["bullet_us"] = row.bulletMicros;
    state.counters["x_bullet"] = row.bulletMicros > 0 ? row.arenaWallMicros / row.bulletMicros : 0;
    state.counters["floor_us"] = row.floorMicros;
    state.counters["x_floor"] = row.floorMicros > 0 ? row.arenaMicros / row.floorMicros : 0;
    state.counters["props_at_start"] = propsAtStart;
    state.counters["floor_pairs"] = static_cast<double>(pairs) / n;
    state.counters["smashed_per_second"] = row.smashedPerSecond;
}
BENCHMARK(BM_ArenaScale)
    ->ArgNames({"riders", "props", "watched"})
    ->ArgsProduct({{10, 30, 100}, {60, 600}, {1, 0}})
    ->UseManualTime()
    ->Iterations(3 * kWindowFrames)
    ->Unit(benchmark::kMicrosecond);

void PrintScaleTable() {
    if (scaleRows.empty()) return;
    std::printf("\nScale table (processor us per 1/60 s frame; floor: a bare Bullet world with the same trigger set;\n"
                "bullet: Bullet's own step of the match's world, every body it has, wall clock beside the frame's)\n");
    std::printf("%8s %8s %8s %12s %10s %9s %10s %8s %9s %9s %9s\n", "riders", "props", "watched", "arena_us", "floor_us", "x_floor",
                "smashed/s", "max_us", "bullet_us", "x_bullet", "standing");
    for (const auto& [key, row] : scaleRows)
        std::printf("%8d %8d %8s %12.1f %10.1f %9.1f %10.1f %8.0f %9.1f %9.2f %9.0f\n", std::get<0>(key), row.propsBuilt,
                    std::get<2>(key) ? "yes" : "no", row.arenaMicros, row.floorMicros, row.floorMicros > 0 ? row.arenaMicros / row.floorMicros : 0,
                    row.smashedPerSecond, row.maxMicros, row.bulletMicros, row.bulletMicros > 0 ? row.arenaWallMicros / row.bulletMicros : 0,
                    row.propsStanding);
    for (int watched : {1, 0}) {
        auto at = [watched](int r, int p) {
            auto it = scaleRows.find({r, p, watched});
            return it == scaleRows.end() ? 0.0 : it->second.arenaMicros;
        };
        const char* how = watched ? "watched" : "unwatched";
        if (at(10, 60) > 0 && at(100, 60) > 0) std::printf("%s: 10x the riders (100 vs 10, 60 props): %.1fx the cost\n", how, at(100, 60) / at(10, 60));
        if (at(10, 60) > 0 && at(10, 600) > 0) std::printf("%s: 600 props vs 60 (10 riders): %.2fx\n", how, at(10, 600) / at(10, 60));
        if (at(100, 60) > 0 && at(100, 600) > 0) std::printf("%s: 600 props vs 60 (100 riders): %.2fx\n", how, at(100, 600) / at(100, 60));
    }
}

// Every speed goal beside its figure, met or not; a figure whose benchmark did not run is "-".
void PrintGoals() {
    auto row = [](int riders, int props, int watched) -> const ScaleRow* {
        auto it = scaleRows.find({riders, props, watched});
        return it == scaleRows.end() ? nullptr : &it->second;
    };
    std::printf("\nGoals (figure, goal, met)\n");
    auto line = [](const char* what, double figure, bool have, const char* goal, bool met) {
        if (have)
            std::printf("  %-78s %10.2f  %-9s %s\n", what, figure, goal, met ? "yes" : "no");
        else
            std::printf("  %-78s %10s  %-9s %s\n", what, "-", goal, "-");
    };
    line("bots-only match, match seconds per wall second of a core, unwatched", matchRates[0], matchRates[0] > 0, ">= 2000",
         matchRates[0] >= 2000);
    line("bots-only match, match seconds per wall second of a core, watched", matchRates[1], matchRates[1] > 0, ">= 1000",
         matchRates[1] >= 1000);
    line("bots-only match, match seconds per processor second, unwatched", matchCpuRates[0], matchCpuRates[0] > 0, ">= 2000",
         matchCpuRates[0] >= 2000);
    line("bots-only match, match seconds per processor second, watched", matchCpuRates[1], matchCpuRates[1] > 0, ">= 1000",
         matchCpuRates[1] >= 1000);
    const ScaleRow* quick = row(10, 60, 0);
    const double xFloor = quick && quick->floorMicros > 0 ? quick->arenaMicros / quick->floorMicros : 0;
    line("quick frame (10 riders x 60 props, unwatched) against the trigger-only floor", xFloor, xFloor > 0, "<= 2x", xFloor <= 2);
    const ScaleRow* crowd = row(100, 60, 1);
    line("100 riders x 60 props, slowest watched frame, microseconds", crowd ? crowd->maxMicros : 0, crowd != nullptr, "<= 1000",
         crowd && crowd->maxMicros <= 1000);
    for (int watched : {0, 1}) {
        const ScaleRow* few = row(10, 60, watched);
        const ScaleRow* many = row(100, 60, watched);
        const bool have = few && many && few->arenaMicros > 0 && few->floorMicros > 0 && many->floorMicros > 0;
        const double growth = have ? (many->arenaMicros / few->arenaMicros) / (many->floorMicros / few->floorMicros) : 0;
        line(watched ? "10x the riders: the frame's growth over the floor's, watched" : "10x the riders: the frame's growth over the floor's, unwatched",
             growth, have, "<= 1.1x", growth <= 1.1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintScaleTable();
    PrintGoals();
    return 0;
}
