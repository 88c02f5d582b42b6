// The level flow's edges through real drags: hits on other colliders, a step that throws, a skip or
// an unload while a worker or the delayed completion is pending, a fruit without pieces, and the
// strip's start, growth, stop and fall.
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/time.h"
#include "fruit_peel_fixture.h"
#include "minigames/cutting/fruit_peel/peel_strip.h"

using namespace FruitPeelTesting;
using Engine::Vector2;
using Engine::Vector3;

namespace {

class FruitPeelFlow : public FruitPeelFixture {
protected:
    // The holder stops turning, so that a point on the screen stays on one piece.
    void HoldStill() { Game()->_itemContainer->SetRotationSpeed(0); }
    int Strips() const {
        int count = 0;
        for (auto* t : Game()->_lineManager->GetTransform()->Children())
            if (t->GetGameObject()->GetComponent<Tablewise::FruitPeel::FruitPeel>()) ++count;
        return count;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }
};

TEST_F(FruitPeelFlow, HitsOnAnotherColliderNameNoPieceAndAreIgnored) {
    // A pane in front of the fruit: first a triangle mesh (whose triangle number would pass for a
    // piece), then a box (whose ray hits carry no triangle at all).
    for (bool mesh : {true, false}) {
        SCOPED_TRACE(mesh ? "mesh pane" : "box pane");
        ASSERT_TRUE(Load(0));
        HoldStill();
        auto* pane = Engine::GameObject::Create("Pane");
        pane->GetTransform()->SetPosition({0, 0, -0.8f});
        if (mesh) {
            pane->AddComponent<Engine::MeshCollider>()->SetMesh({{-2, -2, 0}, {0, 2, 0}, {2, -2, 0}}, {0, 1, 2});
        } else {
            pane->AddComponent<Engine::BoxCollider>()->SetSize({4, 4, 0.01f});
        }
        Vector2 at = FruitCentre();
        modePlayer->Drag(at, at + Vector2(0, 150), 40);
        Run(5);
        EXPECT_EQ(Game()->RemovedPieceAmount(), 0);
        EXPECT_EQ(Strips(), 0);
        EXPECT_FALSE(Game()->IsStepProcessing());
        EXPECT_TRUE(Errors().empty()) << Errors().front();
        // Without the pane the same drag peels.
        Engine::DestroyImmediate(pane);
        modePlayer->Drag(at, at + Vector2(0, 150), 40);
        Run(5);
        EXPECT_GT(Game()->RemovedPieceAmount(), 0);
        session.Unload();
    }
}

TEST_F(FruitPeelFlow, AStepThatThrowsIsLoggedAndTheNextStepsStillRun) {
    ASSERT_TRUE(Load(0));
    HoldStill();
    // A collider that disagrees with the pieces: one triangle more than there are pieces, in front of
    // the fruit's middle. Its number is no piece, so the query throws on the worker.
    auto* collider = Fruit()->Collider();
    std::vector<Vector3> vertices = collider->Vertices();
    std::vector<std::uint32_t> triangles = collider->Triangles();
    const auto first = static_cast<std::uint32_t>(vertices.size());
    Engine::Transform* fruit = Fruit()->GetTransform();
    for (Vector3 world : {Vector3(-0.05f, -0.05f, -0.7f), Vector3(0, 0.05f, -0.7f), Vector3(0.05f, -0.05f, -0.7f)})
        vertices.push_back(fruit->InverseTransformPoint(world));
    triangles.insert(triangles.end(), {first, first + 1, first + 2});
    collider->SetMesh(vertices, triangles);

    Vector2 middle = player->ScreenPoint({0, -0.02f, -0.7f});
    modePlayer->Drag(middle, middle, 10);
    Run(5);
    EXPECT_FALSE(Game()->IsStepProcessing());
    ASSERT_FALSE(Errors().empty());
    EXPECT_NE(Errors().front().find("A peeling step failed"), std::string::npos) << Errors().front();
    EXPECT_EQ(Game()->RemovedPieceAmount(), 0);
    EXPECT_TRUE(Game()->IsGameStarted());
    // Play goes on: a drag beside the bad triangle peels.
    Vector2 beside = FruitCentre() + Vector2(-150, 250);
    modePlayer->Drag(beside, beside + Vector2(0, 100), 30);
    Run(5);
    EXPECT_GT(Game()->RemovedPieceAmount(), 0);
}

TEST_F(FruitPeelFlow, ASkipWhileTheWorkerIsBusyLeavesNothingRunning) {
    ASSERT_TRUE(Load(1));
    Vector2 at = FruitCentre();
    auto& script = Engine::Input::Script();
    // Hold the pool so that the removal query is still pending when the skip comes.
    Engine::ThreadPool::SetHeld(true);
    script.Press(at);
    Run(2);
    ASSERT_TRUE(Game()->IsStepProcessing());
    ASSERT_GT(Engine::ThreadPool::Queued(), 0u);
    auto skip = mode->SkipLevel();
    Run(1);
    EXPECT_TRUE(skip.IsCompleted());
    EXPECT_TRUE(mode->IsCompleted());
    Engine::ThreadPool::SetHeld(false);
    Engine::ThreadPool::WaitIdle();
    for (int i = 0; i < 30; ++i) {
        script.MoveTo(at + Vector2(0, 5.0f * static_cast<float>(i)));
        Frame();
    }
    script.Release(at);
    Run(3);
    EXPECT_EQ(Game()->RemovedPieceAmount(), 0) << "the pending query was dropped";
    EXPECT_FALSE(Game()->IsStepProcessing());
    EXPECT_FALSE(Game()->IsGameStarted());
    EXPECT_FALSE(Game()->IsCompletionPending());
    EXPECT_EQ(Strips(), 0);
    EXPECT_EQ(Engine::ThreadPool::Queued(), 0u);
    EXPECT_EQ(Engine::MainThreadQueue::Pending(), 0u);
    EXPECT_EQ(session.CompletedCount(), 0) << "a skip raises no Completed";
}

TEST_F(FruitPeelFlow, UnloadingWhileTheWorkerIsBusyTouchesNothingDestroyed) {
    ASSERT_TRUE(Load(0));
    std::weak_ptr<Tablewise::FruitPeel::RuntimePeelMeshModifier> pieces = Fruit()->PeelMesh();
    Engine::ThreadPool::SetHeld(true);
    Engine::Input::Script().Press(FruitCentre());
    Run(2);
    ASSERT_TRUE(Game()->IsStepProcessing());
    session.Unload();
    EXPECT_FALSE(session.Scene().IsValid());
    // The query runs now, after its game manager and fruit are gone.
    Engine::ThreadPool::SetHeld(false);
    Engine::ThreadPool::WaitIdle();
    Engine::Input::Script().Release(Vector2(0, 0));
    Run(10);
    EXPECT_TRUE(pieces.expired()) << "nothing of the fruit is left behind";
    EXPECT_EQ(Engine::MainThreadQueue::Pending(), 0u);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(FruitPeelFlow, ASkipOrAnUnloadBeforeTheDelayedCompletionEndsIt) {
    UseFruit([] { return Engine::Shapes::Sphere(0.5f, 8, 4); });
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skip, then unload" : "unload");
        ASSERT_TRUE(Load(0));
        Game()->_removeRange = 0.6f;
        auto counter = std::make_shared<int>(0);
        mode->Completed += [counter] { ++*counter; };
        ASSERT_TRUE(modePlayer->PlayUntil([&] { return Game()->IsCompletionPending(); }, 10));
        if (skip) {
            auto skipped = mode->SkipLevel();
            Frame();
            EXPECT_FALSE(Game()->IsCompletionPending());
            player->Wait(0.6);
        }
        session.Unload();
        player->Wait(1.0);
        EXPECT_EQ(*counter, 0);
        EXPECT_EQ(session.CompletedCount(), 0);
        EXPECT_TRUE(Errors().empty()) << Errors().front();
    }
}

// A level that cannot be built is refused with one line and never won, however long it is left.
TEST_F(FruitPeelFlow, ALevelThatCannotBeBuiltIsRefusedAndNeverWon) {
    struct Case {
        const char* name;
        std::function<void()> use;
        const char* logged;
    };
    auto fruit = [](const char* path) {
        return [path] {
            MinigameTesting::UseOptions<Tablewise::FruitPeelGameModeConfig>(
                Tablewise::GameModes::FruitPeel,
                nlohmann::json::array({{{"_name", "test"}, {"_level", {{"FruitPrefab", path}}}}}));
        };
    };
    const Case cases[] = {
        {"a fruit without pieces",
         [] {
             UseFruit([] {
                 auto mesh = Engine::Mesh::Create("empty");
                 mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
                 return mesh;
             });
         },
         "no fruit to peel in \"FruitPeel/Test\""},
        {"no fruit named", fruit(""), "no fruit to peel in \"\""},
        {"an unknown fruit", fruit("FruitPeel/Durian"), "no fruit to peel in \"FruitPeel/Durian\""},
        {"a template that is no fruit", fruit("FruitPeel/Board"), "no fruit to peel in \"FruitPeel/Board\""},
        {"no options",
         [] {
             MinigameTesting::UseOptions<Tablewise::FruitPeelGameModeConfig>(Tablewise::GameModes::FruitPeel,
                                                                             nlohmann::json::array());
         },
         "no option 0; the mode has 0"},
    };
    Engine::Resources::RegisterTemplate("FruitPeel/Board", [](Engine::Transform* parent) {
        return Engine::GameObject::Create("Board", parent);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Log().Clear();
        c.use();
        auto* refused = session.Load(0);
        ASSERT_NE(refused, nullptr);
        EXPECT_TRUE(refused->IsRefused());
        world.RunFrames(120);
        EXPECT_EQ(session.CompletedCount(), 0);
        EXPECT_EQ(session.DefeatCount(), 0);
        ASSERT_EQ(Errors().size(), 1u) << ::testing::PrintToString(Errors());
        EXPECT_NE(Errors()[0].find("[FruitPeel] Authoring error: "), std::string::npos) << Errors()[0];
        EXPECT_NE(Errors()[0].find(c.logged), std::string::npos) << Errors()[0];
        session.Unload();
    }
}

TEST_F(FruitPeelFlow, TheStripGrowsWhilePiecesComeOffAndFallsAwayWhenTheyStop) {
    ASSERT_TRUE(Load(0));
    HoldStill();
    Vector2 at = FruitCentre() + Vector2(0, 100);
    auto& script = Engine::Input::Script();
    script.Press(at);
    Run(4);
    auto* lines = Game()->_lineManager;
    ASSERT_TRUE(lines->IsPeeling());
    Tablewise::FruitPeel::FruitPeel* strip = lines->Peel();
    ASSERT_NE(strip, nullptr);
    Engine::Ref<Tablewise::FruitPeel::FruitPeel> kept(strip);
    const int removed = Game()->RemovedPieceAmount();
    EXPECT_GT(removed, 0);
    EXPECT_EQ(static_cast<int>(strip->Content().triangles.size()), 24 * removed);
    // Holding still: the same piece again and again, nothing new comes off, and after two such steps
    // the strip stops.
    Run(12);
    EXPECT_EQ(Game()->RemovedPieceAmount(), removed);
    EXPECT_FALSE(lines->IsPeeling());
    ASSERT_TRUE(kept);
    // It falls towards (0, -1, -1) while it shrinks, and is gone after a second.
    Run(30);
    ASSERT_TRUE(kept);
    EXPECT_LT(kept->GetTransform()->LocalScale().x, 0.2f);
    EXPECT_LT(kept->GetTransform()->Position().y, -0.8f);
    Run(35);
    EXPECT_FALSE(kept);
    // Moving on peels into a new strip; lifting the finger stops it at the next step.
    for (int i = 0; i < 20; ++i) {
        script.MoveTo(at + Vector2(8.0f * static_cast<float>(i), -10.0f * static_cast<float>(i)));
        Frame();
    }
    EXPECT_TRUE(lines->IsPeeling());
    EXPECT_GT(Game()->RemovedPieceAmount(), removed);
    script.Release(at);
    Run(4);
    EXPECT_FALSE(lines->IsPeeling());
}

TEST_F(FruitPeelFlow, AStripMeshIsCutAfterThirtyThousandIndices) {
    UseFruit([] { return Engine::Shapes::Sphere(0.5f, 64, 32); });
    ASSERT_TRUE(Load(0));
    HoldStill();
    Game()->_removeRange = 0.65f;  // more than 1250 pieces in one step
    Engine::Input::Script().Press(FruitCentre());
    Run(4);
    Tablewise::FruitPeel::FruitPeel* strip = Game()->_lineManager->Peel();
    ASSERT_NE(strip, nullptr);
    EXPECT_GT(Game()->RemovedPieceAmount(), 1250);
    EXPECT_EQ(strip->PushIndex(), 1);
    // The full mesh stays with its piece; the next push fills a new, empty one.
    EXPECT_TRUE(strip->Content().triangles.empty());
    int pieces = 0;
    for (auto* t : strip->_container->Children()) pieces += t->GetGameObject()->Name() == "PeelPiece" ? 1 : 0;
    EXPECT_EQ(pieces, 2);
    auto* firstPiece = strip->_container->GetChild(0)->GetGameObject();
    auto* filter = firstPiece->GetComponent<Tablewise::FruitPeel::PeelPiece>()->Filter();
    EXPECT_EQ(filter->SharedMesh()->GetIndexCount(0), 24 * Game()->RemovedPieceAmount());
}

TEST_F(FruitPeelFlow, TheHolderSpinsAtTheFruitsSpeedAndWindsDown) {
    ASSERT_TRUE(Load(2));
    auto* holder = Game()->_itemContainer;
    EXPECT_TRUE(holder->IsLaunched());
    EXPECT_FLOAT_EQ(holder->RotationSpeed(), Fruit()->RotationSpeed());
    Engine::Quaternion before = holder->GetTransform()->Rotation();
    Run(60);
    float turned = glm::degrees(glm::angle(holder->GetTransform()->Rotation() * glm::inverse(before)));
    EXPECT_NEAR(turned, Fruit()->RotationSpeed(), 1.0f);
    holder->SmoothStop();
    Run(92);
    EXPECT_FALSE(holder->IsLaunched());
    EXPECT_FALSE(holder->Enabled());
    EXPECT_FLOAT_EQ(holder->RotationSpeed(), 0.0f);
}

}  // namespace
