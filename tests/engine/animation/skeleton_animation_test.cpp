#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/skeleton_animation.h"
#include "engine/core/game_object.h"
#include "engine/runtime/time.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {

std::shared_ptr<SkeletonData> Clips() {
    auto data = SkeletonData::Create("Chef");
    data->AddClip("init", 0.5f).AddClip("action", 1.0f).AddClip("blink", 0.25f).AddClip("flash", 0);
    return data;
}

struct Rig {
    SkeletonAnimation* animation = GameObject::Create("Rig")->AddComponent<SkeletonAnimation>(Clips());
    // "<clip>@<frame>" for every completion.
    std::vector<std::string> completions;

    std::shared_ptr<TrackEntry> Set(int track, const std::string& name, bool loop) {
        auto entry = animation->SetAnimation(track, name, loop);
        if (entry)
            entry->Complete += [this](TrackEntry* e) {
                completions.push_back(e->AnimationName() + "@" + std::to_string(Time::FrameCount()));
            };
        return entry;
    }
};

TEST(SkeletonAnimation, AClipThatDoesNotLoopCompletesOnceAndHoldsItsEnd) {
    Testing::TestWorld world;  // 60 frames a second
    Rig rig;
    auto entry = rig.Set(0, "action", false);
    ASSERT_NE(entry, nullptr);
    const long long start = Time::FrameCount();
    world.RunFrames(59);
    EXPECT_TRUE(rig.completions.empty());
    EXPECT_FALSE(entry->IsComplete());
    world.RunFrames(1);
    EXPECT_EQ(rig.completions, (std::vector<std::string>{"action@" + std::to_string(start + 60)}));
    world.RunSeconds(2);
    EXPECT_EQ(rig.completions.size(), 1u);
    EXPECT_TRUE(entry->IsComplete());
    EXPECT_FLOAT_EQ(entry->AnimationTime(), 1.0f);
    EXPECT_GT(entry->TrackTime(), 2.9f);
}

TEST(SkeletonAnimation, ALoopingClipCompletesAtTheEndOfEachPass) {
    Testing::TestWorld world;
    Rig rig;
    auto entry = rig.Set(1, "blink", true);
    world.RunSeconds(1.0 + 1e-6);
    EXPECT_EQ(rig.completions.size(), 4u);  // 0.25 s passes
    EXPECT_FALSE(entry->IsComplete());
    EXPECT_NEAR(entry->AnimationTime(), 0.0f, 1e-3);

    // One long step over several passes completes once.
    rig.animation->Step(1.0f);
    EXPECT_EQ(rig.completions.size(), 5u);
    // A clip of no length completes on every step that moves time, never on one that does not.
    rig.Set(1, "flash", true);
    rig.animation->Step(0);
    rig.animation->Step(0.01f);
    rig.animation->Step(0.01f);
    EXPECT_EQ(rig.completions.size(), 7u);
}

TEST(SkeletonAnimation, AReplacedEntryFiresNothingMoreAndTracksRunApart) {
    Testing::TestWorld world;
    Rig rig;
    auto first = rig.Set(0, "action", false);
    rig.Set(1, "init", false);
    world.RunSeconds(0.6);
    EXPECT_EQ(rig.completions.size(), 1u);  // "init" on track 1
    rig.Set(0, "init", false);
    EXPECT_EQ(rig.animation->GetCurrent(0)->AnimationName(), "init");
    world.RunSeconds(1.0);
    ASSERT_EQ(rig.completions.size(), 2u);
    EXPECT_EQ(rig.completions[1].substr(0, 5), "init@");
    EXPECT_FALSE(first->IsComplete());

    // A handler that sets the next clip on its own track: the new entry starts from 0.
    rig.completions.clear();
    auto chained = rig.Set(0, "blink", false);
    std::shared_ptr<TrackEntry> next;
    chained->Complete += [&](TrackEntry*) { next = rig.Set(0, "init", false); };
    world.RunSeconds(0.26);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(rig.animation->GetCurrent(0), next);
    EXPECT_LT(next->TrackTime(), 0.02f);  // set at the end of the step that completed 'blink'

    rig.animation->ClearTrack(0);
    EXPECT_EQ(rig.animation->GetCurrent(0), nullptr);
    world.RunSeconds(1.0);
    EXPECT_EQ(rig.completions.size(), 1u);  // the cleared entry never completed
}

TEST(SkeletonAnimation, TimeScalesUnknownClipsAndNewData) {
    Testing::TestWorld world;
    Rig rig;
    // At game time scale 0 the track stands still; on unscaled time it runs.
    Time::SetTimeScale(0);
    rig.Set(0, "init", false);
    world.RunSeconds(1.0);
    EXPECT_TRUE(rig.completions.empty());
    rig.animation->SetUpdateMode(SkeletonUpdateMode::UnscaledGameTime);
    world.RunSeconds(0.51);
    EXPECT_EQ(rig.completions.size(), 1u);
    Time::SetTimeScale(1);

    // The animation's own scale: twice as fast.
    rig.animation->SetUpdateMode(SkeletonUpdateMode::GameTime);
    rig.animation->SetTimeScale(2);
    rig.Set(0, "action", false);
    world.RunSeconds(0.51);
    EXPECT_EQ(rig.completions.size(), 2u);

    // A clip the skeleton does not name leaves the track alone.
    auto before = rig.animation->GetCurrent(0);
    EXPECT_EQ(rig.animation->SetAnimation(0, "dance", false), nullptr);
    EXPECT_EQ(rig.animation->GetCurrent(0), before);
    EXPECT_TRUE(world.Log().Contains("the skeleton has no clip 'dance'"));

    rig.animation->SetData(SkeletonData::Create("Empty"));
    EXPECT_EQ(rig.animation->GetCurrent(0), nullptr);
}

TEST(SkeletonAnimation, DisabledOrDestroyedAnimationsDoNotStep) {
    Testing::TestWorld world;
    Rig rig;
    rig.Set(0, "init", false);
    rig.animation->SetEnabled(false);
    world.RunSeconds(1.0);
    EXPECT_TRUE(rig.completions.empty());
    rig.animation->SetEnabled(true);
    world.RunSeconds(0.51);
    EXPECT_EQ(rig.completions.size(), 1u);

    // A handler that destroys the animation ends the step's deliveries.
    Rig other;
    auto a = other.Set(0, "blink", false);
    other.Set(1, "blink", false);
    a->Complete += [&](TrackEntry*) { DestroyImmediate(other.animation->GetGameObject()); };
    world.RunSeconds(0.3);
    EXPECT_EQ(other.completions.size(), 1u);
}

}  // namespace
