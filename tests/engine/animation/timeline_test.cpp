/*
 * Plays timelines in a simulated world and checks when signals arrive, when Stopped is raised, and
 * how pause, looping, hold and play-on-start behave. Model turns the signals it hears into a list
 * of words, and Level collects the Stopped events, so a test advances time with RunSeconds and
 * compares both lists. Each test creates its TestWorld before the objects that run in it.
 */
#include <gtest/gtest.h>

#include "engine/animation/timeline.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
// Records signals in the order they arrive, so one comparison checks both order and count. The two
// handlers also cover both forms of Listen: with the event as an argument and without.
class Model : public Behaviour {
public:
    std::vector<std::string> signals;
    void OnCreate() override {
        EventReceiver::Listen(this, "OnSignalReceived",
                              [this](const AnimationEvent&) { signals.push_back("end"); });
        EventReceiver::Listen(this, "Cue", [this] { signals.push_back("cue"); });
    }
};

struct Level {
    TimelinePlayer* player;
    Model* model;
    std::vector<std::string> stops;
};

// The Stopped handler keeps a reference to `level`, so that object has to stay in place while the
// player can raise the event.
void Make(Level& level, std::shared_ptr<TimelineAsset> asset) {
    auto* go = GameObject::Create("Level");
    level.player = go->AddComponent<TimelinePlayer>();
    level.model = go->AddComponent<Model>();
    level.player->SetAsset(std::move(asset));
    level.player->Stopped += [&level](TimelinePlayer* p) {
        // A "?" would show that the event was raised before the state had changed to Stopped.
        level.stops.push_back(p->State() == TimelineState::Stopped ? "stopped" : "?");
    };
}
}  // namespace

TEST(Timeline, StoppedFiresOnceAtTheEndAndSignalsAtTheirTimes) {
    Testing::TestWorld world;  // 60 frames a second
    auto asset = TimelineAsset::Create("Correct", 1.0);
    // Added out of time order on purpose to the test: the expected list is "cue" then "end", so
    // delivery goes by time.
    asset->AddSignal(0.9, "OnSignalReceived").AddSignal(0.25, "Cue");
    Level level;
    Make(level, asset);
    EXPECT_EQ(level.player->State(), TimelineState::Stopped);
    world.RunFrame();
    EXPECT_EQ(level.player->Time(), 0.0);

    level.player->Play();
    EXPECT_EQ(level.player->State(), TimelineState::Playing);
    // Running totals after Play are 0.2, 0.3, 0.85, 0.95 and 1.05 s, which bracket the signals at
    // 0.25 and 0.9 and the end at 1.0.
    world.RunSeconds(0.2);
    EXPECT_TRUE(level.model->signals.empty());
    world.RunSeconds(0.1);
    EXPECT_EQ(level.model->signals, (std::vector<std::string>{"cue"}));
    world.RunSeconds(0.55);
    EXPECT_EQ(level.model->signals, (std::vector<std::string>{"cue"}));
    world.RunSeconds(0.1);
    EXPECT_EQ(level.model->signals, (std::vector<std::string>{"cue", "end"}));
    EXPECT_TRUE(level.stops.empty());
    world.RunSeconds(0.1);
    EXPECT_EQ(level.stops, (std::vector<std::string>{"stopped"}));
    EXPECT_EQ(level.player->State(), TimelineState::Stopped);
    EXPECT_EQ(level.player->Time(), 0.0);
    world.RunSeconds(2.0);
    EXPECT_EQ(level.stops.size(), 1u);
    EXPECT_EQ(level.model->signals.size(), 2u);

    // Playing again runs it all again.
    level.player->Play();
    world.RunSeconds(1.1);
    EXPECT_EQ(level.stops.size(), 2u);
    EXPECT_EQ(level.model->signals.size(), 4u);
}

TEST(Timeline, StopRaisesStoppedOnceAndPauseHolds) {
    Testing::TestWorld world;
    auto asset = TimelineAsset::Create("Incorrect", 2.0);
    asset->AddSignal(1.0, "Cue");
    Level level;
    Make(level, asset);
    level.player->Play();
    world.RunSeconds(0.5);
    level.player->Pause();
    EXPECT_EQ(level.player->State(), TimelineState::Paused);
    double at = level.player->Time();
    world.RunSeconds(1.0);
    EXPECT_EQ(level.player->Time(), at);
    EXPECT_TRUE(level.model->signals.empty());
    level.player->Play();  // resumes
    // Resuming near 0.5 reaches about 1.1 and passes the cue at 1.0; a restart from 0 would reach
    // only 0.6.
    world.RunSeconds(0.6);
    EXPECT_EQ(level.model->signals.size(), 1u);

    level.player->Stop();
    EXPECT_EQ(level.stops.size(), 1u);
    EXPECT_EQ(level.player->Time(), 0.0);
    level.player->Stop();  // already stopped
    EXPECT_EQ(level.stops.size(), 1u);
    // Longer than the 2 s asset, so a player still running would raise a second event here.
    world.RunSeconds(3.0);
    EXPECT_EQ(level.stops.size(), 1u);

    // Paused, then stopped: still one event.
    level.player->Play();
    level.player->Pause();
    level.player->Stop();
    EXPECT_EQ(level.stops.size(), 2u);
}

TEST(Timeline, SignalsGoToTheBoundReceiverAndHandlersMayPlayAgain) {
    Testing::TestWorld world;
    auto first = TimelineAsset::Create("Stage1", 0.5);
    // Placed exactly at the asset's end: it is still delivered, ahead of Stopped.
    first->AddSignal(0.5, "OnSignalReceived");
    auto second = TimelineAsset::Create("Stage2", 0.5);
    second->AddSignal(0.0, "Cue");
    auto* director = GameObject::Create("Director")->AddComponent<TimelinePlayer>();
    auto* model = GameObject::Create("Model")->AddComponent<Model>();
    director->SetReceiver(model->GetGameObject());
    int stops = 0;
    director->Stopped += [&](TimelinePlayer*) { ++stops; };
    // Handled like the level does: the end of one scene plays the next.
    EventReceiver::Listen(model, "OnSignalReceived", [&] { director->Play(second); });
    // Both listeners for the name run: Model's own adds "end", and the lambda starts `second`,
    // whose signal at 0 adds "cue".
    director->Play(first);
    world.RunSeconds(0.6);
    EXPECT_EQ(model->signals, (std::vector<std::string>{"end", "cue"}));
    EXPECT_EQ(director->Asset(), second);
    EXPECT_EQ(stops, 0);  // the first never reached its stop: the second took over
    world.RunSeconds(0.5);
    EXPECT_EQ(stops, 1);

    // A signal nobody takes is logged; a looping timeline repeats its signals.
    auto loop = TimelineAsset::Create("Loop", 0.25);
    loop->AddSignal(0.1, "Nobody");
    director->SetWrapMode(TimelineWrap::Loop);
    director->SetReceiver(nullptr);
    director->Play(loop);
    // Passes of 0.25 s put the signal at 0.1, 0.35, 0.6 and 0.85, hence four log entries; wrapping
    // round raises no Stopped.
    world.RunSeconds(1.0);
    EXPECT_EQ(world.Log().Count("no receiver for the signal 'Nobody'"), 4u);
    EXPECT_EQ(director->State(), TimelineState::Playing);
    EXPECT_EQ(stops, 1);
}

TEST(Timeline, PlayOnStartAndHold) {
    Testing::TestWorld world;
    auto asset = TimelineAsset::Create("Intro", 0.5);
    auto* player = GameObject::Create("Intro")->AddComponent<TimelinePlayer>();
    player->SetAsset(asset);
    player->SetPlayOnStart(true);
    player->SetWrapMode(TimelineWrap::Hold);
    // Play-on-start takes effect once a frame has run.
    world.RunFrame();
    EXPECT_EQ(player->State(), TimelineState::Playing);
    world.RunSeconds(1.0);
    EXPECT_EQ(player->State(), TimelineState::Playing);
    // After twice its length the time is pinned to the end, while the state remains Playing.
    EXPECT_EQ(player->Time(), 0.5);
}
