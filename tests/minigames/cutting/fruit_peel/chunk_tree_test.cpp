// The box tree over the pieces: its shape for a table of item counts, the doubled box tests, the
// order in which a query hands items over, the forced path that skips the item test, and the edge
// cases of collapsing (no items, a limit of 0).
#include <gtest/gtest.h>

#include <functional>

#include "minigames/cutting/fruit_peel/chunk_tree.h"

namespace {

using Engine::Vector3;
using Tablewise::FruitPeel::Chunk;
using Tablewise::FruitPeel::Collection;
using Tablewise::FruitPeel::FastChunk;
using Tablewise::FruitPeel::IChunk;
using Tablewise::FruitPeel::IChunkItem;

// A point item: covered by its own position, in range when strictly nearer than the range.
struct Dot : IChunkItem {
    explicit Dot(int i, Vector3 p) : id(i), at(p) {}
    Vector3 Center() const override { return at; }
    void AddTo(IChunk& chunk) const override { chunk.Encapsulate(at); }
    bool IsOverlapping(Vector3 p) const override { return glm::distance(p, at) == 0; }
    bool IsOverlapping(Vector3 p, float r) const override {
        Vector3 d = p - at;
        return glm::dot(d, d) < r * r;
    }
    int id;
    Vector3 at;
};

using Node = std::shared_ptr<Chunk<Dot>>;

std::vector<Dot> Line(int n, float spacing = 1.0f) {
    std::vector<Dot> dots;
    for (int i = 0; i < n; ++i) dots.emplace_back(i, Vector3(spacing * static_cast<float>(i), 0, 0));
    return dots;
}

std::vector<Dot*> Pointers(std::vector<Dot>& dots) {
    std::vector<Dot*> list;
    for (auto& d : dots) list.push_back(&d);
    return list;
}

std::vector<int> Query(const Chunk<Dot>& root, Vector3 at, float range) {
    std::vector<int> ids;
    root.Apply(at, range, [&](Dot* d) { ids.push_back(d->id); }, false);
    return ids;
}

// Node counts per level, root first, and the item count of each leaf in order.
void Shape(const Node& node, std::vector<int>& levels, std::vector<int>& leaves, std::size_t depth = 0) {
    if (levels.size() <= depth) levels.push_back(0);
    ++levels[depth];
    if (auto* collection = dynamic_cast<const Collection<Dot>*>(node.get())) {
        EXPECT_TRUE(collection->Items().empty());
        for (const auto& child : collection->Chunks()) Shape(child, levels, leaves, depth + 1);
    } else {
        leaves.push_back(static_cast<int>(node->Items().size()));
    }
}

TEST(ChunkTree, ItemsAreGroupedFiveByFiveInListOrderUpToOneCollection) {
    struct Case {
        int items;
        std::vector<int> levels;  // nodes per level, root first; the last level are the leaves
        std::vector<int> leaves;
    };
    const std::vector<Case> cases{
        {1, {1, 1}, {1}},
        {5, {1, 1}, {5}},
        {6, {1, 2}, {5, 1}},
        {12, {1, 3}, {5, 5, 2}},
        {26, {1, 2, 6}, {5, 5, 5, 5, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        auto dots = Line(c.items);
        auto top = FastChunk::Generate(Pointers(dots));
        ASSERT_EQ(top.size(), 1u);
        ASSERT_NE(dynamic_cast<Collection<Dot>*>(top[0].get()), nullptr) << "the root is a collection";
        std::vector<int> levels, leaves;
        Shape(top[0], levels, leaves);
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(leaves, c.leaves);
        // The root's box is exactly the items' extent.
        EXPECT_EQ(top[0]->Bounds().Min(), Vector3(0, 0, 0));
        EXPECT_EQ(top[0]->Bounds().Max(), Vector3(static_cast<float>(c.items - 1), 0, 0));
    }
}

TEST(ChunkTree, LeavesKeepTheirItemsInListOrder) {
    auto dots = Line(7);
    auto leaves = FastChunk::CreateChunkList(Pointers(dots));
    ASSERT_EQ(leaves.size(), 2u);
    std::vector<int> ids;
    for (const auto& leaf : leaves)
        for (Dot* d : leaf->Items()) ids.push_back(d->id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(leaves[1]->Bounds().center, Vector3(5.5f, 0, 0));
}

TEST(ChunkTree, BoxTestsUseTwiceTheHalfSizeAndIncludeTheirEdges) {
    Chunk<Dot> node(Vector3(0, 0, 0));
    node.Encapsulate(Vector3(-1, -1, -1));
    node.Encapsulate(Vector3(1, 1, 1));  // centre 0, half-size 1: the test box spans -2..2
    struct Case {
        Vector3 p;
        float r;
        bool overlapping, inBounded;
    };
    const std::vector<Case> cases{
        {{2.5f, 0, 0}, 0.5f, true, false},   // exactly 2e + r away counts
        {{2.51f, 0, 0}, 0.5f, false, false},  // just past it
        {{1.9f, 1.9f, 1.9f}, 0, true, false},
        {{0, 0, 0}, 2.0f, true, true},  // the cube of half-size r holds -2..2 exactly
        {{0, 0, 0}, 1.99f, true, false},
        {{0.5f, 0, 0}, 2.5f, true, true},
        {{0, 0, 4.0f}, 1.99f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z << " r " << c.r);
        EXPECT_EQ(node.IsOverlapping(c.p, c.r), c.overlapping);
        EXPECT_EQ(node.IsInBounded(c.p, c.r), c.inBounded);
    }
    // The box itself, faces included, for a point without a range.
    EXPECT_TRUE(node.IsOverlapping(Vector3(1, 1, 1)));
    EXPECT_TRUE(node.IsOverlapping(Vector3(-1, 0, 0.5f)));
    EXPECT_FALSE(node.IsOverlapping(Vector3(1.001f, 0, 0)));
}

TEST(ChunkTree, AQueryHandsOverTheItemsInRangeInLeafOrder) {
    // 26 dots two apart on x: leaves of five span 8 units each.
    auto dots = Line(26, 2.0f);
    auto root = FastChunk::Generate(Pointers(dots))[0];
    // Around dot 12 (x 24) with range 3: the item test takes dots 11, 12 and 13.
    EXPECT_EQ(Query(*root, Vector3(24, 0, 0), 3.0f), (std::vector<int>{11, 12, 13}));
    // A range that holds the root's doubled box (x -50..100 around its centre 25) takes everything, in
    // leaf order, without testing a single item.
    auto all = Query(*root, Vector3(25, 0, 0), 75.0f);
    ASSERT_EQ(all.size(), 26u);
    for (int i = 0; i < 26; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)], i);
    // Off the line on y: nothing is near enough, though the query point is inside the root's box.
    EXPECT_TRUE(Query(*root, Vector3(24, 5, 0), 3.0f).empty());
}

TEST(ChunkTree, ANodeTakenWholeHandsOverItsCornerItemsWithoutTheirOwnTest) {
    // Centre 0, half-size 1: the doubled box spans -2..2 on every axis.
    std::vector<Dot> dots{Dot(0, {-1, -1, -1}), Dot(1, {1, 1, 1})};
    auto root = FastChunk::Generate(Pointers(dots))[0];
    // From (2, 2, 2) a cube of half-size 4 holds the doubled box: both are taken, though dot 0 lies
    // 5.2 away, outside its own test.
    EXPECT_TRUE(root->IsInBounded(Vector3(2, 2, 2), 4.0f));
    EXPECT_EQ(Query(*root, Vector3(2, 2, 2), 4.0f), (std::vector<int>{0, 1}));
    // Just short of holding it, each item is tested: only dot 1 (1.7 away) is near enough.
    EXPECT_EQ(Query(*root, Vector3(2, 2, 2), 3.9f), (std::vector<int>{1}));
    // The forced flag takes everything, wherever the point is.
    std::vector<int> forced;
    root->Apply(Vector3(100, 100, 100), 0, [&](Dot* d) { forced.push_back(d->id); }, true);
    EXPECT_EQ(forced, (std::vector<int>{0, 1}));
}

TEST(ChunkTree, AChildFarFromTheQueryIsSkippedWithEverythingBelowIt) {
    // Two clusters far apart: the query near one never looks at the other's items.
    std::vector<Dot> dots;
    for (int i = 0; i < 5; ++i) dots.emplace_back(i, Vector3(0.1f * static_cast<float>(i), 0, 0));
    for (int i = 5; i < 10; ++i) dots.emplace_back(i, Vector3(100 + 0.1f * static_cast<float>(i), 0, 0));
    struct Counting : Dot {
        using Dot::Dot;
        bool IsOverlapping(Vector3 p, float r) const override {
            ++tests;
            return Dot::IsOverlapping(p, r);
        }
        mutable int tests = 0;
    };
    std::vector<Counting> counted;
    for (auto& d : dots) counted.emplace_back(d.id, d.at);
    std::vector<Counting*> list;
    for (auto& c : counted) list.push_back(&c);
    auto root = FastChunk::Generate(list)[0];
    std::vector<int> ids;
    root->Apply(Vector3(0.2f, 0, 0), 0.15f, [&](Counting* d) { ids.push_back(d->id); }, false);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    for (int i = 5; i < 10; ++i) EXPECT_EQ(counted[static_cast<std::size_t>(i)].tests, 0);
}

TEST(ChunkTree, CollapsingWithALimitOfZeroGivesTheInputBack) {
    auto dots = Line(12);
    auto leaves = FastChunk::CreateChunkList(Pointers(dots));
    auto same = FastChunk::CollapseChunks(leaves, 0);
    EXPECT_EQ(same, leaves);
    EXPECT_EQ(FastChunk::CollapseChunks(leaves, -3), leaves);
    // One pass only: 3 leaves under one collection; with 26 items two passes stop at 2 then 1.
    auto one = FastChunk::CollapseChunks(leaves, 1);
    ASSERT_EQ(one.size(), 1u);
    auto more = Line(26);
    auto two = FastChunk::CollapseChunks(FastChunk::CreateChunkList(Pointers(more)), 1);
    EXPECT_EQ(two.size(), 2u);
}

TEST(ChunkTree, NoItemsGiveOneEmptyRootThatTakesNothing) {
    std::vector<Dot*> none;
    EXPECT_TRUE(FastChunk::CreateChunkList(none).empty());
    // Collapsing nothing ends after its first pass (every pass leaves zero nodes).
    EXPECT_TRUE(FastChunk::CollapseChunks(FastChunk::CreateChunkList(none), 2147483647).empty());
    auto top = FastChunk::Generate(none);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(Query(*top[0], Vector3(0, 0, 0), 10.0f).empty());
    std::vector<int> forced;
    top[0]->Apply(Vector3(0, 0, 0), 0, [&](Dot* d) { forced.push_back(d->id); }, true);
    EXPECT_TRUE(forced.empty());
}

}  // namespace
