// Target lifetime: a tween never writes to a destroyed target and dies without callbacks; kill by
// target.
#include <gtest/gtest.h>

#include <optional>

#include "tween_test_util.h"

using namespace Engine;

namespace {

struct Watch {
    int updates = 0, completes = 0, kills = 0;
    Tween Attach(Tween t) {
        return t.OnUpdate([this] { ++updates; })
            .OnComplete([this] { ++completes; })
            .OnKill([this] { ++kills; });
    }
};

TEST(TweenTarget, DestroyedTargetKillsTheTweenSilently) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("mover");
    Watch w;
    Tween t = w.Attach(Tweens::Move(go->GetTransform(), Vector3(10, 0, 0), 1.0f));
    world.RunSeconds(0.25);
    int updates = w.updates;
    DestroyImmediate(go);  // freed now: a later write would be a use after free
    world.RunSeconds(1.0);
    EXPECT_EQ(w.updates, updates);
    EXPECT_EQ(w.completes, 0);
    EXPECT_EQ(w.kills, 0);
    EXPECT_FALSE(t.IsActive());
    t.Complete();  // nothing on a dead tween
    EXPECT_EQ(w.completes, 0);
}

// Destroyed in the middle of the tween phase, by a callback of a tween updated just before.
TEST(TweenTarget, ATargetDestroyedDuringTheTweenPhaseIsNotWrittenAfterwards) {
    Testing::TestWorld world;
    auto* victim = GameObject::Create("victim");
    float x = 0;
    Watch w;
    bool destroyed = false;
    Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f).OnUpdate([&] {
        if (x > 0.2f && !destroyed) {
            destroyed = true;
            DestroyImmediate(victim);
        }
    });
    Tween t = w.Attach(Tweens::LocalMove(victim->GetTransform(), Vector3(5, 0, 0), 1.0f));
    world.RunSeconds(0.5);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(w.completes + w.kills, 0);
}

// During a teardown a destroyed callback may reach an object of the same batch: it is already
// marked dead, so a tween made for it dies at once.
class TweensASibling : public Behaviour {
public:
    Transform* sibling = nullptr;
    Tween* made = nullptr;
    void OnDestroy() override { *made = Tweens::LocalMove(sibling, Vector3(1, 0, 0), 1.0f); }
};

TEST(TweenTarget, ATweenForAnObjectAlreadyMarkedDeadDiesAtOnce) {
    Testing::TestWorld world;
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent->GetTransform());
    Tween made;
    auto* b = parent->AddComponent<TweensASibling>();
    b->sibling = child->GetTransform();
    b->made = &made;
    DestroyImmediate(parent);
    EXPECT_FALSE(made.IsActive());
    world.RunFrames(2);
}

TEST(TweenTarget, DeferredDestroyLeavesTheTargetAliveUntilTheEndOfTheFrame) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("mover");
    Watch w;
    Tween t = w.Attach(Tweens::LocalMoveX(go->GetTransform(), 1.0f, 1.0f));
    world.RunSeconds(0.1);
    int updates = w.updates;
    Destroy(go);
    EXPECT_TRUE(t.IsActive());
    world.RunFrame();  // still written in this frame's tween phase, freed at its end
    EXPECT_EQ(w.updates, updates + 1);
    world.RunFrames(5);
    EXPECT_EQ(w.updates, updates + 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(w.kills, 0);
}

TEST(TweenTarget, AStepWithADestroyedTargetGoesQuietAndTheSequenceGoesOn) {
    Testing::TestWorld world;
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    Transform* bt = b->GetTransform();
    Watch wa;
    bool done = false;
    Tweens::NewSequence()
        .Append(wa.Attach(Tweens::Scale(a->GetTransform(), 2.0f, 0.5f)))
        .Append(Tweens::LocalMove(bt, Vector3(0, 3, 0), 0.5f))
        .OnComplete([&] { done = true; });
    world.RunSeconds(0.2);
    DestroyImmediate(a);
    world.RunSeconds(1.0);
    EXPECT_TRUE(done);
    EXPECT_EQ(wa.completes, 0);
    EXPECT_EQ(wa.kills, 0);
    EXPECT_EQ(bt->LocalPosition(), Vector3(0, 3, 0));
}

TEST(TweenTarget, ASequenceWithADestroyedTargetDies) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("owner");
    Watch w;
    float x = 0;
    Sequence s = Tweens::NewSequence()
                     .Append(Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f))
                     .SetTarget(go);
    w.Attach(s);
    world.RunSeconds(0.2);
    float seen = x;
    DestroyImmediate(go);
    world.RunSeconds(1.0);
    EXPECT_EQ(x, seen);
    EXPECT_EQ(w.completes + w.kills, 0);
    EXPECT_FALSE(s.IsActive());
}

// A death is seen by every tween whose target died, also by steps the sequence has not reached
// and by steps of a paused sequence: each dies in the next tween phase and never writes.
TEST(TweenTarget, AStepNotRunningWhenItsTargetDiesNeverWritesToIt) {
    struct Case {
        const char* name;
        bool pause;  // the sequence is paused when the target dies and played later
    };
    for (Case c : {Case{"later step", false}, Case{"paused sequence", true}}) {
        SCOPED_TRACE(c.name);
        Testing::TestWorld world;
        auto* a = GameObject::Create("a");
        auto* b = GameObject::Create("b");
        Watch wb;
        bool done = false;
        Tween second = wb.Attach(Tweens::LocalMove(b->GetTransform(), Vector3(0, 3, 0), 0.5f));
        Sequence s = Tweens::NewSequence()
                         .Append(Tweens::LocalMove(a->GetTransform(), Vector3(3, 0, 0), 0.5f))
                         .Append(second)
                         .OnComplete([&] { done = true; });
        world.RunSeconds(0.1);
        if (c.pause) s.Pause();
        Destroy(b);  // freed at the end of this frame, 20 frames before the second step starts
        world.RunFrame();
        world.RunFrame();
        EXPECT_FALSE(second.IsActive());
        if (c.pause) s.Play();
        world.RunSeconds(1.0);
        EXPECT_TRUE(done);
        EXPECT_EQ(wb.updates + wb.completes + wb.kills, 0);
        EXPECT_EQ(a->GetTransform()->LocalPosition(), Vector3(3, 0, 0));
    }
}

// User code run by the tween itself (its start or play callback, its getter) may destroy the
// target; the tween looks again before it writes.
TEST(TweenTarget, ATargetDestroyedByTheTweensOwnCallbackIsNotWritten) {
    enum class Where { OnStart, OnStartOfAStep, OnPlayAfterGoto, Getter };
    for (Where where : {Where::OnStart, Where::OnStartOfAStep, Where::OnPlayAfterGoto, Where::Getter}) {
        SCOPED_TRACE(static_cast<int>(where));
        Testing::TestWorld world;
        auto* go = GameObject::Create("mover");
        Transform* t = go->GetTransform();
        Watch w;
        auto kill = [go] { DestroyImmediate(go); };
        int sets = 0;
        Tween tween;
        switch (where) {
            case Where::OnStart: tween = Tweens::LocalMove(t, Vector3(1, 0, 0), 0.5f).OnStart(kill); break;
            case Where::OnStartOfAStep:
                tween = Tweens::LocalMove(t, Vector3(1, 0, 0), 0.5f).OnStart(kill);
                Tweens::NewSequence().AppendInterval(0.1f).Append(tween);
                break;
            case Where::OnPlayAfterGoto:
                tween = Tweens::LocalMove(t, Vector3(1, 0, 0), 0.5f).OnPlay(kill);
                tween.Goto(0.1f, true);
                break;
            case Where::Getter:
                tween = Tweens::To(
                            [&] {
                                kill();
                                return 0.0f;
                            },
                            [&](float) { ++sets; }, 1.0f, 0.5f)
                            .SetTarget(go);
                break;
        }
        w.Attach(tween);
        world.RunSeconds(0.5);
        EXPECT_FALSE(tween.IsActive());
        EXPECT_EQ(w.updates + w.completes + w.kills, 0);
        EXPECT_EQ(sets, 0);
    }
}

Task<> Await(Tween t, std::optional<bool>& out) { out = co_await t; }

TEST(TweenTarget, AnAwaiterOfATweenWhoseTargetDiesHearsOfTheKill) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("mover");
    std::optional<bool> result;
    Await(Tweens::Rotate(go->GetTransform(), Vector3(0, 90, 0), 1.0f), result).Forget();
    world.RunSeconds(0.2);
    DestroyImmediate(go);
    world.RunFrame();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
}

TEST(TweenTarget, KillByTarget) {
    Testing::TestWorld world;
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    Transform *ta = a->GetTransform(), *tb = b->GetTransform();
    Watch move, scale, other, nested;
    move.Attach(Tweens::LocalMove(ta, Vector3(4, 0, 0), 1.0f));
    scale.Attach(Tweens::Scale(ta, 3.0f, 1.0f));
    other.Attach(Tweens::LocalMove(tb, Vector3(4, 0, 0), 1.0f));
    Sequence s = Tweens::NewSequence().Append(nested.Attach(Tweens::LocalMoveY(ta, 2.0f, 1.0f))).AppendInterval(1.0f);
    world.RunSeconds(0.25);
    EXPECT_EQ(Tweens::Kill(ta, true), 3);
    EXPECT_EQ(move.completes, 1);  // completed on the way out
    EXPECT_EQ(move.kills, 1);
    EXPECT_EQ(ta->LocalPosition().x, 4.0f);
    EXPECT_EQ(ta->LocalScale(), Vector3(3.0f));
    EXPECT_EQ(nested.kills, 1);  // a step of a sequence goes quiet; the sequence runs on
    EXPECT_TRUE(s.IsActive());
    world.RunSeconds(0.25);
    EXPECT_EQ(other.kills, 0);
    EXPECT_EQ(Tweens::Kill(tb), 1);
    EXPECT_EQ(other.completes, 0);
    EXPECT_EQ(Tweens::Kill(tb), 0);
    EXPECT_EQ(Tweens::Kill(nullptr), 0);
}

// Tweens made by code of a behaviour keep to the frame's phases: made in the per-frame phase they
// start in the same frame's tween phase.
class Spinner : public Behaviour {
public:
    Tween spin;
    void OnStart() override {
        spin = Tweens::LocalRotate(GetTransform(), Vector3(0, 0, 90), 0.5f, RotateMode::Beyond360)
                   .SetEase(Ease::Linear)
                   .SetLoops(-1, LoopType::Incremental);
    }
    void OnDestroy() override { spin.Kill(); }
};

TEST(TweenTarget, OwnerKillsItsTweenOnDestroy) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("spinner");
    auto* spinner = go->AddComponent<Spinner>();
    world.RunFrame();
    Tween spin = spinner->spin;
    EXPECT_TRUE(spin.IsActive());
    world.RunSeconds(1.25);  // two and a half turns of 90°
    EXPECT_NEAR(Mathf::DeltaAngle(go->GetTransform()->LocalEulerAngles().z, 225.0f), 0.0f, 1e-2);
    Destroy(go);
    world.RunFrame();
    EXPECT_FALSE(spin.IsActive());
}

}  // namespace
