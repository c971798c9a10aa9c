/*
 * Checks the block pool behind the physics code through its counters of requests and of blocks
 * fetched from the heap. The first tests call TakeBlock and GiveBlock directly, covering reuse,
 * separation, blocks kept free in advance, and sizes or alignments the pool does not serve. The
 * last two run real scenes, where bodies are switched on and off or made while switched off. The
 * counters carry on from test to test, so checks compare two snapshots instead of expecting fixed
 * totals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/PhysicsMemory.h"
#include "physics_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;
using physics::GiveBlock;
using physics::PhysicsMemory;
using physics::TakeBlock;

namespace {

bool AlignedTo(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

struct SizeCase {
    const char* name;
    std::size_t size;
};

class PooledSizes : public ::testing::TestWithParam<SizeCase> {};

// The first block may come from the heap or from the pool, so the snapshot is taken only after it
// is given back. The next request of that size must then return the same address, adding one
// request and no heap fetch.
TEST_P(PooledSizes, AFreedBlockIsHandedOutAgainWithoutTheHeap) {
    const std::size_t size = GetParam().size;
    void* first = TakeBlock(size, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(AlignedTo(first, 16));
    // Writes the full size asked for, so the block has to be at least that large.
    std::memset(first, 0xab, size);
    GiveBlock(first);
    const auto before = PhysicsMemory();
    void* again = TakeBlock(size, 16);
    const auto after = PhysicsMemory();
    EXPECT_EQ(again, first);
    EXPECT_EQ(after.fromHeap, before.fromHeap);
    EXPECT_EQ(after.requests, before.requests + 1);
    GiveBlock(again);
}

// 16 and 17 lie on either side of a class boundary, and 1 << 20 is the largest size still pooled;
// a request for 0 bytes must also yield a real block.
INSTANTIATE_TEST_SUITE_P(PhysicsMemory, PooledSizes,
                         ::testing::Values(SizeCase{"Empty", 0}, SizeCase{"OneByte", 1}, SizeCase{"Smallest", 16},
                                           SizeCase{"JustAboveAClass", 17}, SizeCase{"Page", 4096},
                                           SizeCase{"Largest", std::size_t{1} << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsMemory, LiveBlocksOfOneSizeNeverShareMemory) {
    void* a = TakeBlock(48, 16);
    void* b = TakeBlock(48, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const auto at = [](void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    // The smaller address is taken from the larger because the unsigned difference would wrap
    // round the other way.
    EXPECT_GE(at(a) > at(b) ? at(a) - at(b) : at(b) - at(a), 48u);
    GiveBlock(a);
    GiveBlock(b);
}

TEST(PhysicsMemory, BlocksKeptFreeServeTheNextRequestsWithoutTheHeap) {
    physics::KeepFreeBlocks(200, 8);
    const auto kept = PhysicsMemory();
    // Asking for the same reserve again fetches nothing: the count is a level to keep free, not a
    // number to add.
    physics::KeepFreeBlocks(200, 8);
    EXPECT_EQ(PhysicsMemory().fromHeap, kept.fromHeap);
    void* blocks[8];
    for (void*& b : blocks) b = TakeBlock(200, 16);
    EXPECT_EQ(PhysicsMemory().fromHeap, kept.fromHeap);
    for (void* b : blocks) GiveBlock(b);
}

TEST(PhysicsMemory, NeedsOfSizesThatShareAListAddUpThere) {
    // 300 and 400 bytes share one list: five blocks are kept free for them, not the larger three.
    physics::BlockNeeds needs;
    needs.Add(300, 3);
    needs.Add(400, 2);
    physics::KeepFreeBlocks(needs);
    const auto kept = PhysicsMemory();
    void* blocks[5];
    // The five blocks are held together until the check, so none can be served by reusing another:
    // 3 + 2 must have been ready.
    for (void*& b : blocks) b = TakeBlock(300, 16);
    EXPECT_EQ(PhysicsMemory().fromHeap, kept.fromHeap);
    for (void* b : blocks) GiveBlock(b);
}

struct UnpooledCase {
    const char* name;
    std::size_t size;
    int alignment;
};

class UnpooledBlocks : public ::testing::TestWithParam<UnpooledCase> {};

TEST_P(UnpooledBlocks, ComeFromTheHeapEachTimeAlignedAsAsked) {
    const UnpooledCase c = GetParam();
    // The second round shows that the block given back was not kept: the same request goes to the
    // heap again.
    for (int round = 0; round < 2; ++round) {
        const auto before = PhysicsMemory();
        void* block = TakeBlock(c.size, c.alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(AlignedTo(block, static_cast<std::size_t>(c.alignment)));
        std::memset(block, 0xcd, c.size);
        EXPECT_EQ(PhysicsMemory().fromHeap, before.fromHeap + 1);
        GiveBlock(block);
    }
}

// One case is a single byte over the largest pooled size; the other two are small but ask for an
// alignment above 16.
INSTANTIATE_TEST_SUITE_P(PhysicsMemory, UnpooledBlocks,
                         ::testing::Values(UnpooledCase{"AboveTheLargestClass", (std::size_t{1} << 20) + 1, 16},
                                           UnpooledCase{"CacheLineAligned", 100, 64},
                                           UnpooledCase{"PageAligned", 10, 4096}),
                         [](const auto& info) { return std::string(info.param.name); });

// The physics library's own blocks are the pool's: a body switched off and on again re-creates
// what it had in the library's world, all of it from blocks freed before.
TEST(PhysicsMemory, ABodySwitchedOffAndOnAgainTakesNothingFromTheHeap) {
    PhysicsScene p;
    p.Floor();
    SceneObject& crate = p.Object("Crate", {0, 2, 0});
    p.Box(crate, {1, 1, 1});
    p.Body(crate, false);
    SceneObject& gate = p.Object("Gate", {3, 1, 0});
    p.Box(gate, {1, 2, 1}, true);
    p.scene.Activate();
    p.Step(10);
    auto cycle = [&] {
        crate.SetActive(false);
        p.Step();
        crate.SetActive(true);
        p.Step(5);
    };
    // One cycle runs before the snapshot, so blocks needed for the first time are fetched before
    // counting begins.
    cycle();
    const auto warm = PhysicsMemory();
    for (int i = 0; i < 5; ++i) cycle();
    const auto after = PhysicsMemory();
    // Shows that the cycles did ask for blocks; without it, an unchanged heap count would prove
    // nothing.
    EXPECT_GT(after.requests, warm.requests);
    EXPECT_EQ(after.fromHeap, warm.fromHeap);
}

}  // namespace

namespace {

// Pieces of a pool: attached while switched off, after the world is up, so their entries are
// made ahead; switched on in play in any order (and one destroyed before it ever came on), each
// falls and is heard as a piece registered at its first use would be.
TEST(PhysicsMemory, PiecesMadeSwitchedOffComeOnInAnyOrder) {
    PhysicsScene p;
    p.Floor();
    SceneObject& gate = p.Object("Gate", {0, 2, 0});
    p.Box(gate, {20, 1, 20}, true);
    p.Record(gate);
    p.scene.Activate();
    p.Step();
    std::vector<SceneObject*> pieces;
    for (int i = 0; i < 4; ++i) {
        SceneObject& piece = p.Object("Piece" + std::to_string(i), {3.0f * static_cast<float>(i) - 4, 3, 0});
        // Switched off before the collider and body are attached, so they are added to an object
        // that is already off.
        piece.SetActive(false);
        p.Box(piece, {0.5f, 0.5f, 0.5f});
        p.Body(piece, false);
        pieces.push_back(&piece);
    }
    // Leaves pieces[1] dangling, which is why the loop below visits only 3, 0 and 2.
    p.scene.Destroy(*pieces[1]);
    p.scene.FlushDestroyed();
    p.Step(5);
    EXPECT_TRUE(p.TakeLog().empty());
    for (int i : {3, 0, 2}) {
        const std::string name = "Piece" + std::to_string(i);
        pieces[static_cast<std::size_t>(i)]->SetActive(true);
        p.Simulate(1);
        // The gate fills y = 1.5 to 2.5 and a piece starts with its underside at 2.75, so it
        // enters and leaves once on its way down. It comes to rest on the floor with its centre
        // near 0.25.
        EXPECT_EQ(p.TakeLog(), (std::vector<std::string>{"Gate+" + name, "Gate-" + name}));
        EXPECT_LT(pieces[static_cast<std::size_t>(i)]->transform().Position().y, 0.5f) << name;
    }
}

}  // namespace
