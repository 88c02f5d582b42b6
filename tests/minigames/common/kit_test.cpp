// The mode kit's own pieces: the state hash, the sprite canvas and library, registration, the option
// look-up, the drag over a plane and the x-z move.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "minigames/all_modes.h"
#include "minigames/common/mode_option.h"
#include "minigames/common/plane_drag.h"
#include "minigames/common/sprite_library.h"
#include "minigames/common/testing/state_hash.h"
#include "minigames/common/tweens.h"
#include "minigames/serving/chef/chef_config.h"

using Engine::Vector3;
using Tablewise::Minigames::PlaneDrag;
using Tablewise::Minigames::SpriteCanvas;
using Tablewise::Minigames::SpriteLibrary;
using Tablewise::Minigames::Testing::StateHash;

namespace {

// A new StateHash is built on each call, so two results differ only when the object's state
// differs, never because of what was hashed before.
std::uint64_t HashOf(const Engine::GameObject* go) {
    return StateHash().Add(go).Value();
}

// The base hash is taken once and every later state is compared with it. A shift of 0.0001 must
// vanish in the rounding while one of 0.01 must show, so the quantum has to lie between noise and
// real movement.
TEST(StateHashTest, NoiseBelowTheQuantumIsIgnoredAndRealChangesAreNot) {
    Engine::Testing::TestWorld world;
    auto* a = Engine::GameObject::Create("a");
    Engine::GameObject::Create("child", a->GetTransform());
    a->GetTransform()->SetLocalPosition({1, 2, 3});
    std::uint64_t base = HashOf(a);
    a->GetTransform()->SetLocalPosition({1.0001f, 2, 3});
    EXPECT_EQ(HashOf(a), base);
    // A quaternion and its negation describe the same rotation, so the hash must not depend on the
    // sign. The position is still 1.0001 here, which means both kinds of noise are present at
    // once.
    a->GetTransform()->SetLocalRotation(Engine::Quaternion(-1, 0, 0, 0));  // the same turn as +1
    EXPECT_EQ(HashOf(a), base);
    struct Change {
        const char* what;
        std::function<void()> apply, undo;
    };
    Engine::Transform* t = a->GetTransform();
    // Each row pairs a change with the step that takes it back, because the rows share one object
    // and one base hash. An undo that left something behind would make the following rows compare
    // against the wrong state. The last two rows change only the child, which proves that the hash
    // of the parent reaches down the hierarchy and covers the active flag and the name.
    std::vector<Change> changes{
        {"moved",
         [&] {
             t->SetLocalPosition({1.01f, 2, 3});
         },
         [&] {
             t->SetLocalPosition({1, 2, 3});
         }},
        {"turned",
         [&] {
             t->SetLocalEulerAngles({0, 5, 0});
         },
         [&] {
             t->SetLocalEulerAngles({0, 0, 0});
         }},
        {"scaled",
         [&] {
             t->SetLocalScale({2, 1, 1});
         },
         [&] {
             t->SetLocalScale({1, 1, 1});
         }},
        {"switched off", [&] { t->GetChild(0)->GetGameObject()->SetActive(false); },
         [&] { t->GetChild(0)->GetGameObject()->SetActive(true); }},
        {"renamed", [&] { t->GetChild(0)->GetGameObject()->SetName("other"); },
         [&] { t->GetChild(0)->GetGameObject()->SetName("child"); }},
    };
    for (auto& c : changes) {
        c.apply();
        EXPECT_NE(HashOf(a), base) << c.what;
        c.undo();
        // Returning to the base value shows that the hash depends on the present state alone and
        // not on the changes made on the way.
        EXPECT_EQ(HashOf(a), base) << c.what;
    }
}

TEST(SpriteCanvasTest, ShapesCoverWhereTheyStandWithSoftEdges) {
    SpriteCanvas canvas(32, 32);
    canvas.Circle({16, 16}, 8, {1, 0, 0, 1});
    EXPECT_FLOAT_EQ(canvas.Pixel(16, 16).a, 1);
    EXPECT_FLOAT_EQ(canvas.Pixel(2, 2).a, 0);
    // The circle reaches x = 24 at its widest. The pixel from (23, 15) to (24, 16) has its corner
    // (23, 16) at distance 7, inside the radius of 8, and its corner (24, 15) at about 8.06, just
    // outside, so it is covered only in part.
    float edge = canvas.Pixel(23, 15).a;  // the pixel the rim crosses
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 1);
    // This square does not touch the circle, so it is painted on empty canvas. Blue must stay at 1
    // while alpha is 0.5: the colour is stored as given, not multiplied by its alpha.
    canvas.RoundedRect({0, 0}, {8, 8}, 3, {0, 0, 1, 0.5f});
    EXPECT_NEAR(canvas.Pixel(4, 4).b, 1, 1e-5f);
    EXPECT_NEAR(canvas.Pixel(4, 4).a, 0.5f, 1e-5f);
    EXPECT_LT(canvas.Pixel(0, 0).a, 0.5f);  // the corner is rounded off
}

TEST(SpriteLibraryTest, PaintsOncePerPathAndReportsAMissingOne) {
    Engine::Testing::TestWorld world;
    int painted = 0;
    // The painter is only stored here under its path. It counts its own runs, which lets the test
    // tell a cached sprite from one painted again.
    SpriteLibrary::Register("Test/Dot", [&] {
        ++painted;
        return SpriteCanvas(4, 4).Circle({2, 2}, 2, {1, 1, 1, 1}).ToSprite(4);
    });
    auto first = SpriteLibrary::Get("Test/Dot");
    ASSERT_TRUE(first);
    // Comparing the pointers shows that both calls share one sprite, and the counter below that
    // the painter ran a single time for them.
    EXPECT_EQ(first, SpriteLibrary::Get("Test/Dot"));
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(first->Name(), "Test/Dot");
    // An unknown path gives null instead of a substitute picture, and the error must contain the
    // path so that the log tells which sprite is absent.
    EXPECT_EQ(SpriteLibrary::Get("Test/None"), nullptr);
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "Test/None"));
}

TEST(ModeRegistryTest, ChefJoinsTheBuildListUnderItsRowOfTheModeTable) {
    Engine::Testing::TestWorld world;
    Tablewise::Minigames::RegisterModes();
    EXPECT_TRUE(Engine::SceneManager::IsInBuild("Scenes/Modes/Chef"));
    auto config = Tablewise::Minigames::ModeConfig<Tablewise::BaseGameModeConfig>(Tablewise::GameModes::Chef);
    ASSERT_TRUE(config);
    EXPECT_GE(config->OptionsCount(), 3);
    // Registering again (a second boot in one process) adds no second entry.
    int count = Engine::SceneManager::SceneCountInBuild();
    // The scene count is compared rather than the presence of the Chef scene, since a duplicate
    // entry would still pass a presence check.
    Tablewise::Minigames::RegisterModes();
    EXPECT_EQ(Engine::SceneManager::SceneCountInBuild(), count);
}

// One look-up for every mode: the option, or nothing with one line that names the mode.
TEST(ModeOptionTest, GivesTheOptionOrNothingWithOneErrorLine) {
    // For a found option `logged` is null and no error may appear; otherwise it holds the exact
    // text of the single error expected.
    struct Case {
        const char* name;
        int index;
        bool found;
        const char* logged;
    };
    const Case cases[] = {
        {"the first", 0, true, nullptr},
        {"the last", 2, true, nullptr},
        {"past the end", 3, false, "[Chef] Authoring error: no option 3; the mode has 3."},
        {"negative", -1, false, "[Chef] Authoring error: no option -1; the mode has 3."},
    };
    Engine::Testing::TestWorld world;
    Tablewise::Minigames::RegisterModes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The world is shared by the cases, so the log is emptied first; otherwise the error of
        // one case would be counted in the next.
        world.Log().Clear();
        auto found = Tablewise::Minigames::ModeOption<Tablewise::ChefGameModeConfig>(
            Tablewise::GameModes::Chef, c.index, "Chef");
        EXPECT_EQ(static_cast<bool>(found), c.found);
        auto errors = world.Log().Messages(Engine::LogLevel::Error);
        if (c.found) {
            // Comparing addresses shows that the result refers to the element inside the config's
            // own list and is not a copy of it.
            EXPECT_EQ(&*found, &found.config->Options()[static_cast<std::size_t>(c.index)]);
            // The shared option keeps its record alive.
            auto kept = found.Shared();
            // Emptying the result drops its hold on the config, so the read below relies on the
            // shared option alone.
            found = {};
            EXPECT_FALSE(kept->CustomersData.empty());
            EXPECT_TRUE(errors.empty());
        } else {
            // The count must be fatal, because the next line reads the first element.
            ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
            EXPECT_EQ(errors[0], c.logged);
        }
    }
    // A record read as another type: nothing, and the look-up's own line only.
    world.Log().Clear();
    EXPECT_FALSE(Tablewise::Minigames::ModeOption<Tablewise::DefaultGameModeConfig>(
        Tablewise::GameModes::Chef, 0, "Chef"));
    EXPECT_EQ(world.Log().Messages(Engine::LogLevel::Error).size(), 1u);
}

// The two points must differ, as normalising a zero vector gives no usable direction.
Engine::Ray RayTo(Vector3 from, Vector3 to) {
    return {from, glm::normalize(to - from)};
}

// A drag over the floor (y = 0) seen from a camera above it: each step is a pointer ray.
TEST(PlaneDragTest, FollowsTheRayOntoThePlaneAndKeepsTheLastPointOnAMiss) {
    const Vector3 eye{0, 5, -5};
    struct Step {
        const char* what;
        std::optional<Engine::Ray> ray;  // none: press; the ray of a move otherwise
        std::optional<Vector3> point;    // what Step gives
        std::optional<Vector3> start;
    };
    // This direction has no y part, so the ray stays at height 5 and never meets the floor.
    const Engine::Ray parallel{eye, {1, 0, 0}};
    // This ray climbs from height 5, so its line meets y = 0 only at a negative distance, about
    // -7.07, behind the origin. That must count as a miss.
    const Engine::Ray away{eye, glm::normalize(Vector3{0, 1, 1})};
    const Step steps[] = {
        {"a ray before any press", RayTo(eye, {1, 0, 1}), std::nullopt, std::nullopt},
        {"press", std::nullopt, std::nullopt, std::nullopt},
        {"a miss before the first hit", parallel, std::nullopt, std::nullopt},
        {"the first hit starts the drag", RayTo(eye, {1, 0, 1}), Vector3{1, 0, 1}, Vector3{1, 0, 1}},
        {"a hit moves the point", RayTo(eye, {2, 0, 3}), Vector3{2, 0, 3}, Vector3{1, 0, 1}},
        {"parallel to the plane keeps the point", parallel, Vector3{2, 0, 3}, Vector3{1, 0, 1}},
        {"behind the eye keeps the point", away, Vector3{2, 0, 3}, Vector3{1, 0, 1}},
        {"the next hit moves on from there", RayTo(eye, {-1, 0, 2}), Vector3{-1, 0, 2}, Vector3{1, 0, 1}},
        {"a second press forgets the drag", std::nullopt, std::nullopt, std::nullopt},
        {"its first hit is the new start", RayTo(eye, {0, 0, 4}), Vector3{0, 0, 4}, Vector3{0, 0, 4}},
    };
    // One drag runs through all the rows, so their order matters: each expected point and start
    // depends on the rows before it.
    PlaneDrag drag(Engine::Plane({0, 1, 0}, {0, 0, 0}));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        std::optional<Vector3> point;
        if (s.ray)
            point = drag.Step(*s.ray);
        else
            drag.Press();
        // A press produces no point of its own, so the stored one is read instead. It must be
        // empty even when an earlier drag had left a point.
        if (!s.ray) point = drag.Point();
        ASSERT_EQ(point.has_value(), s.point.has_value());
        if (s.point) EXPECT_LT(glm::length(*point - *s.point), 1e-4f);
        ASSERT_EQ(drag.Start().has_value(), s.start.has_value());
        if (s.start) EXPECT_LT(glm::length(*drag.Start() - *s.start), 1e-4f);
    }
    // The last row was the first hit after a press, so point and start are both (0, 0, 4) and the
    // distance is zero; the movement before that press does not count.
    EXPECT_LT(glm::length(drag.Moved()), 1e-4f);
    drag.Release();
    // The ray would hit the floor at (3, 0, 3), so an empty result can only come from the release.
    EXPECT_FALSE(drag.Step(RayTo(eye, {3, 0, 3})).has_value()) << "released: no drag";
}

TEST(MoveXZTest, MovesOverTheFloorAndLeavesTheHeightToOthers) {
    Engine::Testing::TestWorld world(0.1);
    auto* go = Engine::GameObject::Create("walker");
    Engine::Transform* t = go->GetTransform();
    t->SetPosition({0, 1, 0});
    // The target's height of 9 differs from the walker's 1 on purpose: if the move used it, the
    // height checks below would fail.
    Tablewise::Minigames::MoveXZ(t, {4, 9, -2}, 1.0f);
    world.RunFrames(5);
    Vector3 half = t->Position();
    // The bounds around the middle are wide so that the test holds for an eased walk as well as an
    // even one.
    EXPECT_GT(half.x, 0.5f);
    EXPECT_LT(half.x, 3.5f);
    EXPECT_FLOAT_EQ(half.y, 1);
    // Only y is changed and x and z are put back as read. A tween that wrote the whole position
    // would return the height to its own value on the next frame.
    t->SetPosition({half.x, 2, half.z});  // raised by something else while walking
    world.RunFrames(10);
    EXPECT_NEAR(t->Position().x, 4, 1e-4f);
    EXPECT_NEAR(t->Position().z, -2, 1e-4f);
    EXPECT_FLOAT_EQ(t->Position().y, 2);
    // The walker goes mid-walk: the tween stops with it.
    Tablewise::Minigames::MoveXZ(t, {0, 0, 0}, 1.0f);
    world.RunFrame();
    Engine::DestroyImmediate(go);
    // Nothing is asserted here: these frames give a tween that outlived its walker the chance to
    // touch the destroyed transform.
    world.RunFrames(3);
}

}  // namespace
