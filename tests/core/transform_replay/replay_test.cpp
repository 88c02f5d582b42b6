// Recording objects' poses into curves and playing them back.
#include <gtest/gtest.h>

#include <cmath>

#include "core/transform_replay/replay_manager.h"
#include "engine/runtime/time.h"
#include "engine/testing/test_world.h"

using namespace Vorlane::PhysicsReplay;

namespace {

// The quaternion's norm; it is 1 for a valid rotation.
float Length(const Engine::Quaternion& q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

// A manager with one entry recorded at 0 s at the origin and at 1 s at (2, 0, 0), turned 90 degrees
// about z.
struct TwoKeys {
    TwoKeys() {
        entry = Engine::GameObject::Create("entry")->AddComponent<RecordEntry>();
        manager = Engine::GameObject::Create("manager")->AddComponent<ReplayManager>();
        manager->RecordSetUp({entry});
        manager->Record(0);
        // Both Record calls pass 0, so the second key gets its time of 1 s from the world's clock
        // advancing here, not from the argument.
        world.RunSeconds(1);
        entry->GetTransform()->SetPosition({2, 0, 0});
        entry->GetTransform()->SetRotation(Engine::Quat::Euler(0, 0, 90));
        manager->Record(0);
        manager->ReplaySetUp();
    }
    float X() const { return entry->GetTransform()->Position().x; }

    // Members are constructed before the constructor's body runs, so the world exists by the time
    // the objects are created in it.
    Engine::Testing::TestWorld world;
    RecordEntry* entry;
    ReplayManager* manager;
};

TEST(TransformReplay, TwoKeysBeforeBetweenAndAfter) {
    struct Case {
        float clock;
        float minX, maxX;
    };
    // Outside the keys the end values hold; between them the curve passes strictly between.
    const Case cases[] = {{-1, 0, 0}, {0, 0, 0}, {0.5f, 0.01f, 1.99f}, {1, 2, 2}, {3, 2, 2}};
    for (const Case& c : cases) {
        // A fresh recording for each case, so that no clock or pose left by an earlier Replay
        // affects the next.
        TwoKeys f;
        // The second is run as frames, so the key's time is compared with a tolerance.
        ASSERT_NEAR(f.entry->Record().PositionCurves().X().Keys().back().time, 1.0f, 1e-4f);
        f.manager->Replay(c.clock);
        EXPECT_TRUE(f.manager->IsPlaying());
        EXPECT_GE(f.X(), c.minX - 1e-4f) << "clock " << c.clock;
        EXPECT_LE(f.X(), c.maxX + 1e-4f) << "clock " << c.clock;
        EXPECT_NEAR(Length(f.entry->GetTransform()->Rotation()), 1.0f, 1e-5f) << "clock " << c.clock;
    }
}

TEST(TransformReplay, ReplayedRotationsAreUnitAndAZeroOneKeepsThePresent) {
    TwoKeys f;
    // Component-wise halfway between identity and 90 degrees about z is not a unit quaternion.
    f.manager->Replay(0.5f);
    Engine::Vector3 euler = f.entry->GetTransform()->EulerAngles();
    // Halfway is about (0, 0, 0.354, 0.854), whose length is 0.924, so the result has to be
    // normalised before it is applied.
    EXPECT_NEAR(Length(f.entry->GetTransform()->Rotation()), 1.0f, 1e-5f);
    EXPECT_GT(euler.z, 10.0f);
    EXPECT_LT(euler.z, 80.0f);

    auto* t = f.entry->GetTransform();
    t->SetRotation(Engine::Quat::Euler(0, 0, 30));
    // A zero quaternion has no direction, and normalising it would divide by 0 and give NaN. The
    // position is applied while the present 30 degrees are kept.
    TransformExtensions::SetData(t, TransformData({5, 0, 0}, Engine::Quaternion(0, 0, 0, 0)));
    EXPECT_EQ(t->Position(), Engine::Vector3(5, 0, 0));
    EXPECT_NEAR(t->EulerAngles().z, 30.0f, 1e-3f);
    EXPECT_FALSE(std::isnan(t->Rotation().w));
}

TEST(TransformReplay, OperationsBeforeSetUpThrow) {
    Engine::Testing::TestWorld world;
    auto* manager = Engine::GameObject::Create("manager")->AddComponent<ReplayManager>();
    manager->ReplaySetUp();  // needs no entries
    // ReplaySetUp alone is not enough: without RecordSetUp these four operations all throw.
    EXPECT_THROW(manager->Record(0.1f), ReplayNotSetUpException);
    EXPECT_THROW(manager->Replay(0.1f), ReplayNotSetUpException);
    EXPECT_THROW(manager->Stop(), ReplayNotSetUpException);
    EXPECT_THROW(manager->Play(), ReplayNotSetUpException);
    EXPECT_FALSE(manager->IsPlaying());
}

TEST(TransformReplay, StopAfterPlayResetsForOneFrameThenPlaybackGoesOn) {
    TwoKeys f;
    const float dt = static_cast<float>(f.world.Step());
    f.manager->Play();
    f.world.RunFrames(20);
    float clock = f.manager->StartTime();
    EXPECT_GT(f.X(), 0.0f);
    EXPECT_TRUE(f.manager->IsPlaying());

    // Stop puts the pose back to the start at once but does not end the running routine. The next
    // frame plays on from the old clock, so the reset lasts until then.
    f.manager->Stop();
    EXPECT_FALSE(f.manager->IsPlaying());
    EXPECT_FLOAT_EQ(f.X(), 0.0f);
    EXPECT_FLOAT_EQ(f.manager->StartTime(), clock);  // the clock is not rewound

    f.world.RunFrame();
    EXPECT_TRUE(f.manager->IsPlaying());
    EXPECT_NEAR(f.manager->StartTime(), clock + dt, 1e-5f);
    EXPECT_GT(f.X(), 0.0f);
}

// Each Play adds a routine that moves the same clock forward. Ten frames advance it by 10 steps
// with one routine and by 20 with two.
TEST(TransformReplay, PlayTwiceRunsTwoRoutinesAtDoubleSpeed) {
    TwoKeys f;
    const float dt = static_cast<float>(f.world.Step());
    f.manager->Play();
    // Read after Play, so any advance made by the call itself stays out of the measured span.
    float afterOne = f.manager->StartTime();
    f.world.RunFrames(10);
    float one = f.manager->StartTime() - afterOne;
    f.manager->Play();
    float afterTwo = f.manager->StartTime();
    f.world.RunFrames(10);
    float two = f.manager->StartTime() - afterTwo;
    EXPECT_NEAR(one, 10 * dt, 1e-4f);
    EXPECT_NEAR(two, 2 * one, 1e-4f);
}

TEST(TransformReplay, ClearEmptiesTheCurves) {
    TwoKeys f;
    f.entry->Clear();
    EXPECT_EQ(f.entry->Record().PositionCurves().X().KeyCount(), 0);
    // Moved to 7 so that the 0 below proves Replay wrote the position rather than left it alone.
    f.entry->GetTransform()->SetPosition({7, 0, 0});
    f.manager->Replay(0.5f);
    EXPECT_FLOAT_EQ(f.X(), 0.0f);  // an empty curve evaluates to 0
}

}  // namespace
