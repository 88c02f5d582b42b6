// Callbacks, controls, clocks, awaiting and the pool.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/task.h"
#include "engine/tween/tween_core.h"
#include "tween_test_util.h"

using namespace Engine;

namespace {

// A 0.5 s linear tween of `value` from 0 to 1 that logs its callbacks (updates counted apart).
struct Logged {
    // Checks what tweens report and when, as a simulated world runs frames of 1/60 s. A test ties
    // tweens to local variables, lets time pass, applies a control between frames, in a frame or
    // inside a callback, then compares values, event order, log entries or pool counts. The struct
    // here is the usual subject: its lambdas hold `this`, so it must stay where it was built and
    // outlive the tween's last callback. Later tests turn to clocks, awaiting coroutines, record
    // reuse and sequences.
    float value = 0;
    std::vector<std::string> events;
    int updates = 0;
    Tween tween;

    explicit Logged(float duration = 0.5f) {
        tween = Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, duration)
                    .SetEase(Ease::Linear)
                    .OnPlay([this] { events.push_back("play"); })
                    .OnStart([this] { events.push_back("start"); })
                    .OnUpdate([this] { ++updates; })
                    .OnStepComplete([this] { events.push_back("step"); })
                    .OnComplete([this] { events.push_back("complete"); })
                    .OnKill([this] { events.push_back("kill"); });
    }
};

using Events = std::vector<std::string>;

// 0.25 s is 15 frames, half of the motion. The single loop reports its step before the completion,
// and the automatic kill comes last. The 30 updates are 0.5 s times 60, so the frame that writes
// the end value runs the update too.
TEST(TweenCallbacks, NaturalEndCompletesOnceThenKills) {
    Testing::TestWorld world;
    Logged t;
    world.RunSeconds(0.25);
    EXPECT_EQ(t.events, (Events{"play", "start"}));
    EXPECT_NEAR(t.value, 0.5f, 1e-4);
    world.RunSeconds(0.25);
    EXPECT_EQ(t.events, (Events{"play", "start", "step", "complete", "kill"}));
    EXPECT_EQ(t.value, 1.0f);
    EXPECT_EQ(t.updates, 30);
    EXPECT_FALSE(t.tween.IsActive());
    world.RunSeconds(0.5);
    EXPECT_EQ(t.events.size(), 5u);
}

// `events` holds only what the control adds, as the test puts play and start in front. `value` is
// checked after the 0.5 s tween would have ended, which shows that a killed one stays where it
// was.
struct ControlCase {
    const char* name;
    std::function<void(Tween&)> action;  // at 0.25 s
    Events events;                       // after the start
    float value;                         // after 1 s
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class TweenControlCases : public ::testing::TestWithParam<ControlCase> {};

TEST_P(TweenControlCases, CallbacksAndValue) {
    const ControlCase& c = GetParam();
    Testing::TestWorld world;
    Logged t;
    world.RunSeconds(0.25);
    c.action(t.tween);
    world.RunSeconds(0.75);
    Events expected{"play", "start"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(t.events, expected);
    EXPECT_NEAR(t.value, c.value, 1e-4);
    EXPECT_FALSE(t.tween.IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    All, TweenControlCases,
    ::testing::Values(
        ControlCase{"PlainKill", [](Tween& t) { t.Kill(); }, {"kill"}, 0.5f},
        ControlCase{"KillWithComplete", [](Tween& t) { t.Kill(true); }, {"step", "complete", "kill"}, 1.0f},
        ControlCase{"Complete", [](Tween& t) { t.Complete(); }, {"step", "complete", "kill"}, 1.0f},
        ControlCase{"CompleteTwice",
                    [](Tween& t) {
                        // The copy is a second handle to the same tween, not a second tween, so
                        // ending it again through the copy must add no events.
                        Tween copy = t;
                        t.Complete();
                        copy.Complete();
                        copy.Kill(true);
                    },
                    {"step", "complete", "kill"}, 1.0f},
        ControlCase{"KillTwice",
                    [](Tween& t) {
                        // After the first kill the other calls must do nothing: Goto(0.1f) would
                        // put the value at 0.2 and Kill(true) at 1, yet 0.5 is expected with a
                        // single kill event.
                        t.Kill();
                        t.Kill(true);
                        t.Play();
                        t.Goto(0.1f);
                        t.Restart();
                    },
                    {"kill"}, 0.5f},
        ControlCase{"GotoPastTheEnd", [](Tween& t) { t.Goto(2.0f); }, {"step", "complete", "kill"}, 1.0f}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

// Three loops of 0.25 s end at 0.75 s, inside the 1 s run. Start is reported for the tween as a
// whole, not per loop, and the third step comes before the completion.
TEST(TweenCallbacks, StepCompleteOncePerLoopThenComplete) {
    Testing::TestWorld world;
    Logged t(0.25f);
    t.tween.SetLoops(3);
    world.RunSeconds(1.0);
    EXPECT_EQ(t.events, (Events{"play", "start", "step", "step", "step", "complete", "kill"}));
}

// A pause stops the tween's time, but Goto still writes the value and runs the update at once,
// without a frame: 0.25 s of 0.5 s gives 0.5. Playing on reports play a second time.
TEST(TweenCallbacks, SeekOfAPausedTweenRunsUpdate) {
    Testing::TestWorld world;
    Logged t;
    world.RunSeconds(0.1);
    t.tween.Pause();
    int updates = t.updates;
    t.tween.Goto(0.25f);
    EXPECT_EQ(t.updates, updates + 1);
    EXPECT_NEAR(t.value, 0.5f, 1e-5);
    EXPECT_NEAR(t.tween.Elapsed(), 0.25f, 1e-6);
    world.RunSeconds(0.5);  // still paused
    EXPECT_NEAR(t.value, 0.5f, 1e-5);
    EXPECT_FALSE(t.tween.IsPlaying());
    EXPECT_TRUE(t.tween.IsActive());
    EXPECT_EQ(t.events, (Events{"play", "start"}));
    t.tween.Play();
    EXPECT_EQ(t.events.back(), "play");
    world.RunSeconds(0.25);
    EXPECT_EQ(t.events.back(), "kill");
    EXPECT_EQ(t.value, 1.0f);
}

TEST(TweenCallbacks, ACallbackMayReplaceOrKillItsOwnTween) {
    Testing::TestWorld world;
    float x = 0;
    int calls = 0, replaced = 0;
    Tween t = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f);
    t.OnUpdate([&] {
        ++calls;
        // The callback is replaced while it is running, so it must stay alive until it returns.
        // The new one takes over from the fourth frame: six frames give three calls of each.
        if (calls == 3) t.OnUpdate([&] { ++replaced; });
    });
    world.RunFrames(6);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(replaced, 3);
    Tween self = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 5.0f, 1.0f);
    // `self` is captured by reference because the callback kills the variable it is set on; that
    // variable must live as long as the tween can call back.
    self.OnUpdate([&] { self.Kill(); });
    world.RunFrame();
    EXPECT_FALSE(self.IsActive());
}

// The exception must not escape from RunSeconds: its text goes to the log, and the 0.1 s tween
// carries on to its completion.
TEST(TweenCallbacks, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    Testing::TestWorld world;
    float x = 0;
    bool completed = false;
    Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.1f)
        .OnStart([] { throw std::runtime_error("boom"); })
        .OnComplete([&] { completed = true; });
    world.RunSeconds(0.2);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(world.Log().Contains("boom"));
}

// A control given to a tween under way in a per-frame call counts from that frame's tween phase:
// five frames later the value shows it (1 s linear endless tween, 15 frames in).
TEST(TweenControls, AControlOnARunningTweenTakesHoldInItsFrame) {
    struct Case {
        const char* name;
        std::function<void(Tween&)> control;
        float after;  // the value five frames on
    };
    const float f = 1.0f / 60.0f;
    // The control's frame is the first of five. Pausing then playing, or restarting, loses that
    // frame's motion, so a restart shows 4/60. Goto alone also stops the tween, hence plain 0.5.
    // The custom ease applies to the time already gone: 20/60 squared is about 0.111, below the
    // 0.25 shown before.
    const Case cases[] = {
        {"pause", [](Tween& t) { t.Pause(); }, 0.25f},
        {"pause and play", [](Tween& t) { t.Pause(), t.Play(); }, 0.25f + 4 * f},
        {"goto", [](Tween& t) { t.Goto(0.5f); }, 0.5f},
        {"goto and play on", [](Tween& t) { t.Goto(0.5f, true); }, 0.5f + 5 * f},  // it never stopped
        {"kill", [](Tween& t) { t.Kill(); }, 0.25f},
        {"custom ease", [](Tween& t) { t.SetEase([](float s) { return s * s; }); }, (0.25f + 5 * f) * (0.25f + 5 * f)},
        {"ends after this loop", [](Tween& t) { t.SetLoops(1); }, 0.25f + 5 * f},
        {"restart", [](Tween& t) { t.Restart(); }, 4 * f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::TestWorld world;
        float x = 0;
        Tween t = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1);
        world.RunFrames(15);  // made between frames: the first frame steps it
        ASSERT_NEAR(x, 0.25f, 1e-5);
        TweenTest::BuildInFrame(world, [&] { c.control(t); });
        world.RunFrames(4);
        EXPECT_NEAR(x, c.after, 1e-5);
    }
}

// Without the automatic kill the tween outlives its completion and can be restarted. Rewind writes
// 0 and stops at once, without a frame. The restart reports play again but not start.
TEST(TweenControls, RewindAndRestart) {
    Testing::TestWorld world;
    Logged t;
    t.tween.SetAutoKill(false);
    world.RunSeconds(0.25);
    t.tween.Rewind();
    EXPECT_EQ(t.value, 0.0f);
    EXPECT_FALSE(t.tween.IsPlaying());
    world.RunSeconds(0.25);
    EXPECT_EQ(t.value, 0.0f);
    t.tween.Restart();
    world.RunSeconds(0.5);
    EXPECT_EQ(t.value, 1.0f);
    EXPECT_TRUE(t.tween.IsActive());  // no automatic kill
    EXPECT_EQ(t.events, (Events{"play", "start", "play", "step", "complete"}));
    t.tween.Restart();  // a completed tween can run again when it was kept
    world.RunSeconds(0.25);
    EXPECT_NEAR(t.value, 0.5f, 1e-4);
}

// Building the call in a frame makes t0 the moment its wait begins. Restarted at 0.3 s, it waits
// the full 0.5 s again and fires at 0.8; otherwise it would have fired before the check at 0.75.
TEST(TweenControls, DelayedCallRestartsItsWait) {
    Testing::TestWorld world;
    double firedAt = -1;
    Tween call;
    double t0 = TweenTest::BuildInFrame(world, [&] {
        call = Tweens::DelayedCall(0.5f, [&] { firedAt = Time::TimeSinceStart(); });
    });
    TweenTest::RunUntilTime(world, t0, 0.3);
    call.Restart();
    TweenTest::RunUntilTime(world, t0, 0.75);
    EXPECT_EQ(firedAt, -1);
    TweenTest::RunUntilTime(world, t0, 1.0);
    EXPECT_NEAR(firedAt - t0, 0.8, 1e-9);
}

TEST(TweenControls, DurationZeroTakesItsEndWhenItStarts) {
    Testing::TestWorld world;
    float x = 0;
    bool completed = false;
    TweenTest::BuildInFrame(world, [&] {
        Tweens::To([&] { return x; }, [&](float v) { x = v; }, 3.0f, 0.0f).OnComplete([&] { completed = true; });
        EXPECT_EQ(x, 0.0f);  // not at once: when it starts, in this frame's tween phase
    });
    EXPECT_EQ(x, 3.0f);
    EXPECT_TRUE(completed);
    // With a delay it starts, and so ends, after the delay.
    float y = 0;
    Tweens::To([&] { return y; }, [&](float v) { y = v; }, 2.0f, 0.0f).SetDelay(0.1f);
    world.RunSeconds(0.05);
    EXPECT_EQ(y, 0.0f);
    world.RunSeconds(0.06);
    EXPECT_EQ(y, 2.0f);
}

// The getter is read once the delay is over, so the 4 written at 0.1 s becomes the start. Half
// way, the value is 4 + (10 - 4) * 0.5 = 7; a start of 0 would give 5.
TEST(TweenControls, StartValueIsReadAfterTheDelay) {
    Testing::TestWorld world;
    float x = 0;
    Tweens::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    world.RunSeconds(0.1);
    x = 4;
    world.RunSeconds(0.4);  // 0.25 s into the motion
    EXPECT_NEAR(x, 7.0f, 1e-4);
}

// Relative adds the target to the start: 2 + 3 = 5. From swaps the ends, so after one frame, a
// thirtieth of 0.5 s, b is 5 / 30. Speed-based reads the last argument as units per second; the
// duration then depends on the start value, so it is checked only after a frame.
TEST(TweenControls, RelativeFromAndSpeedBased) {
    Testing::TestWorld world;
    float a = 2, b = 5, c = 1;
    Tween rel = Tweens::To([&] { return a; }, [&](float v) { a = v; }, 3.0f, 0.5f).SetRelative();
    Tweens::To([&] { return b; }, [&](float v) { b = v; }, 0.0f, 0.5f).From().SetEase(Ease::Linear);
    Tween speed = Tweens::To([&] { return c; }, [&](float v) { c = v; }, 7.0f, 4.0f).SetSpeedBased();
    world.RunFrame();
    EXPECT_NEAR(b, 5.0f / 30.0f, 1e-4);  // from 0 towards the 5 it found
    EXPECT_NEAR(speed.Duration(), 1.5f, 1e-6);  // 6 units at 4 per second
    world.RunSeconds(0.5);
    EXPECT_NEAR(a, 5.0f, 1e-5);
    EXPECT_NEAR(b, 5.0f, 1e-5);
    world.RunSeconds(1.0);
    EXPECT_NEAR(c, 7.0f, 1e-5);
    EXPECT_FALSE(rel.IsActive());
}

// The curve receives the share of the duration, not seconds: 0.25 of 0.5 s is 0.5, and 0.5 cubed
// is 0.125.
TEST(TweenControls, CustomEaseCurve) {
    Testing::TestWorld world;
    float x = 0;
    Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.5f).SetEase([](float t) { return t * t * t; });
    world.RunSeconds(0.25);
    EXPECT_NEAR(x, 0.125f, 1e-4);
}

// An infinite flash count is refused with a warning: the tween flashes the default twice.
TEST(TweenControls, AnInfiniteFlashCountIsRefused) {
    Testing::TestWorld world;
    float x = 0;
    Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f).SetEase(Ease::Flash, INFINITY);
    // No frame has run yet, so the warning comes from the SetEase call itself.
    EXPECT_EQ(world.Log().Count("Flash ease"), 1u);
    world.RunSeconds(0.5);
    EXPECT_NEAR(x, 1.0f, 1e-4);  // the top of the first of two flashes
}

// A tween takes the default when it is made. The first keeps OutQuad, 1 - 0.5 * 0.5 = 0.75 at half
// time, though the setting changes before any frame runs; the second is linear.
TEST(TweenControls, DefaultEaseIsASetting) {
    Testing::TestWorld world;
    EXPECT_EQ(Tweens::DefaultEase(), Ease::OutQuad);
    float a = 0, b = 0;
    Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.5f);
    Tweens::SetDefaultEase(Ease::Linear);
    Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.5f);
    world.RunSeconds(0.25);
    EXPECT_NEAR(a, 0.75f, 1e-4);
    EXPECT_NEAR(b, 0.5f, 1e-4);
}

// At scale 0 the game tween holds the 0.2 it had after 0.1 s, while the real one reaches 0.35 /
// 0.5 = 0.7 and the 0.3 s call fires. Back at scale 1, the game tween goes on from there: 0.1 +
// 0.15 = 0.25 s, or 0.5.
TEST(TweenClocks, TimeScaleZeroStopsGameTimeOnly) {
    Testing::TestWorld world;
    float game = 0, real = 0;
    int delayed = 0;
    Tweens::To([&] { return game; }, [&](float v) { game = v; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    Tweens::To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 0.5f)
        .SetEase(Ease::Linear)
        .SetTimeType(TweenTimeType::RealTime);
    Tweens::DelayedCall(0.3f, [&] { ++delayed; }, TweenTimeType::RealTime);
    world.RunSeconds(0.1);
    Time::SetTimeScale(0);
    world.RunSeconds(0.25);
    EXPECT_NEAR(game, 0.2f, 1e-4);
    EXPECT_NEAR(real, 0.7f, 1e-4);
    EXPECT_EQ(delayed, 1);
    Time::SetTimeScale(1);
    world.RunSeconds(0.15);
    EXPECT_NEAR(game, 0.5f, 1e-4);
    EXPECT_EQ(real, 1.0f);
}

// Only the sequence is given a time type, and its step follows it: 0.3 s is the 0.2 s interval
// plus half of the 0.2 s tween.
TEST(TweenClocks, RealTimeSequence) {
    Testing::TestWorld world;
    float x = 0;
    Tweens::NewSequence()
        .AppendInterval(0.2f)
        .Append(Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.2f).SetEase(Ease::Linear))
        .SetTimeType(TweenTimeType::RealTime);
    Time::SetTimeScale(0);
    world.RunSeconds(0.3);
    EXPECT_NEAR(x, 0.5f, 1e-4);
}

// Awaiting a tween from a task.
Task<> AwaitTween(Tween t, std::optional<bool>& result, double& at) {
    result = co_await t;
    at = Time::TimeSinceStart();
}

// An empty optional means the task has not resumed yet, which a plain bool could not show. Each
// task must resume at the time of its event: 0.2 s after t0 for the kill, 0.5 s for the
// completion.
TEST(TweenAwait, ResumesOnCompletionAndOnKillAndTellsWhich) {
    Testing::TestWorld world;
    float x = 0, y = 0;
    std::optional<bool> done, killed;
    double doneAt = -1, killedAt = -1;
    double t0 = TweenTest::BuildInFrame(world, [&] {
        Tween a = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.5f);
        Tween b = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 0.5f);
        AwaitTween(a, done, doneAt).Forget();
        AwaitTween(b, killed, killedAt).Forget();
        // The lambda copies the handle because `b` goes out of scope before the call fires;
        // `mutable` lets it call Kill on that copy.
        Tweens::DelayedCall(0.2f, [b]() mutable { b.Kill(); });
    });
    TweenTest::RunUntilTime(world, t0, 0.3);
    ASSERT_TRUE(killed.has_value());
    EXPECT_FALSE(*killed);
    EXPECT_NEAR(killedAt - t0, 0.2, 1e-9);
    EXPECT_FALSE(done.has_value());
    TweenTest::RunUntilTime(world, t0, 0.6);
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(*done);
    EXPECT_NEAR(doneAt - t0, 0.5, 1e-9);
    EXPECT_EQ(x, 1.0f);  // the tween had written its end value before the awaiter resumed
}

// Completion is asked for after both tweens are over, so their handles must still tell how each
// ended: `a` ran its 0.1 s, `b` was killed before a frame ran.
TEST(TweenAwait, AnEndedTweenGivesAFinishedTask) {
    Testing::TestWorld world;
    float x = 0;
    Tween a = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.1f);
    Tween b = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.1f);
    b.Kill();
    world.RunSeconds(0.2);
    Task<bool> ta = a.Completion(), tb = b.Completion();
    ASSERT_TRUE(ta.IsCompleted());
    ASSERT_TRUE(tb.IsCompleted());
    EXPECT_TRUE(ta.GetResult());
    EXPECT_FALSE(tb.GetResult());
}

TEST(TweenPool, CreateAndKillReusesRecords) {
    Testing::TestWorld world;
    float x = 0;
    // One cycle ends its sequences by two routes: those with odd `i` are killed singly, the others
    // by KillAll. The first cycle sets the capacity, and fifty more may not raise it.
    auto cycle = [&] {
        for (int i = 0; i < 500; ++i) {
            Tween t = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f).OnComplete([] {});
            Sequence s = Tweens::NewSequence().Append(t).AppendCallback([] {});
            if (i % 2) s.Kill();
        }
        Tweens::KillAll();
        world.RunFrame();
    };
    cycle();
    std::size_t capacity = detail::PoolStats().capacity;
    for (int frame = 0; frame < 50; ++frame) cycle();
    EXPECT_EQ(detail::PoolStats().capacity, capacity);
    EXPECT_EQ(detail::PoolStats().running, 0u);
}

// A killed sequence gives its steps' records back once, whichever was made first and whether the
// kill comes before or after the records are first compacted.
TEST(TweenPool, AKilledSequenceGivesEachRecordBackOnce) {
    struct Case {
        bool sequenceFirst;
        bool killAfterAFrame;
    };
    for (Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "sequence first " << c.sequenceFirst << ", kill after a frame "
                                        << c.killAfterAFrame);
        Testing::TestWorld world;
        float x = 0;
        auto step = [&] { return Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f); };
        Sequence s;
        if (c.sequenceFirst) {
            s = Tweens::NewSequence();
            s.Append(step()).Append(step());
        } else {
            Tween a = step(), b = step();
            s = Tweens::NewSequence().Append(a).Append(b);
        }
        if (c.killAfterAFrame) world.RunFrame();
        s.Kill();
        world.RunFrame();
        auto stats = detail::PoolStats();
        EXPECT_EQ(stats.free, stats.capacity);
        // Fresh tweens get records of their own.
        float v[3] = {0, 0, 0};
        // Had a record been given back twice, two of these tweens could share it and one end value
        // would not be reached. `i` is captured by value because the loop is over before the
        // frames call the lambdas.
        for (int i = 0; i < 3; ++i)
            Tweens::To([&v, i] { return v[i]; }, [&v, i](float value) { v[i] = value; }, i + 1.0f, 0.25f);
        world.RunSeconds(0.5);
        EXPECT_EQ(v[0], 1.0f);
        EXPECT_EQ(v[1], 2.0f);
        EXPECT_EQ(v[2], 3.0f);
    }
}

// Completing from inside a callback is queued, not nested: kill-all with completion in every
// complete callback runs one callback at a time, each tween completing once.
TEST(TweenCallbacks, KillAllWithCompletionInsideEveryCompleteIsNotNested) {
    Testing::TestWorld world;
    constexpr int kCount = 10000;
    float x = 0;
    int depth = 0, deepest = 0, completes = 0, kills = 0;
    for (int i = 0; i < kCount; ++i)
        Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f)
            .OnComplete([&] {
                ++completes;
                // `depth` counts the callbacks on the stack. If KillAll ran the others directly,
                // it could grow by one for each tween, towards 10000; queued, each returns before
                // the next begins.
                deepest = std::max(deepest, ++depth);
                Tweens::KillAll(true);
                --depth;
            })
            .OnKill([&] { ++kills; });
    world.RunFrame();
    // The 1 s tweens are one frame in, so none has ended by itself, and the result counts each
    // once although the callbacks ask for the same tweens again.
    EXPECT_EQ(Tweens::KillAll(true), kCount);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(completes, kCount);
    EXPECT_EQ(kills, kCount);
    EXPECT_EQ(detail::PoolStats().running, 0u);
}

// A completion asked for in a callback comes after that callback, in the same frame.
TEST(TweenCallbacks, CompletionAskedForInACallbackComesAfterIt) {
    Testing::TestWorld world;
    Events order;
    float a = 0, b = 0;
    Tween tb = Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f)
                   .OnComplete([&] { order.push_back("b complete"); });
    Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.25f).OnComplete([&] {
        order.push_back("a complete");
        tb.Complete();
        order.push_back("a asked");
    });
    world.RunSeconds(0.25);
    EXPECT_EQ(order, (Events{"a complete", "a asked", "b complete"}));
    EXPECT_EQ(b, 1.0f);
    EXPECT_FALSE(tb.IsActive());
}

// Each refused insert logs once and leaves the sequence at its 1 s interval. The tween offered at
// infinity has an empty setter, so only `t` can move x.
TEST(TweenSequences, ANonFiniteInsertTimeIsRefusedAndLogged) {
    Testing::TestWorld world;
    float x = 0;
    bool called = false;
    Tween t = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    Sequence s = Tweens::NewSequence()
                     .AppendInterval(1.0f)
                     .Insert(NAN, t)
                     .Insert(INFINITY, Tweens::To([&] { return x; }, [&](float) {}, 1.0f, 0.5f))
                     .InsertCallback(NAN, [&] { called = true; });
    EXPECT_EQ(world.Log().Count("not a finite time"), 3u);
    EXPECT_NEAR(s.Duration(), 1.0f, 1e-6);
    world.RunSeconds(1.0);
    EXPECT_FALSE(called);
    EXPECT_EQ(x, 1.0f);  // not taken in: it ran on its own
}

// Steps in a sequence report start but not play. At 0.25 s `b` has not begun, so it reports only
// the kill. Both kills are seen as soon as Kill returns.
TEST(TweenSequences, KillingASequenceKillsItsSteps) {
    Testing::TestWorld world;
    Logged a, b;
    Sequence s = Tweens::NewSequence().Append(a.tween).Append(b.tween);
    world.RunSeconds(0.25);
    s.Kill();
    EXPECT_EQ(a.events, (Events{"start", "kill"}));
    EXPECT_EQ(b.events, (Events{"kill"}));
    EXPECT_FALSE(a.tween.IsActive());
}

// Join lays `b` beside `a`, so the sequence lasts 0.5 s. Killing `a` half way leaves its value at
// 0.5 with no step or complete, while the rest finishes.
TEST(TweenSequences, AKilledStepGoesQuietAndTheSequencePlaysOn) {
    Testing::TestWorld world;
    Logged a, b;
    bool done = false;
    Tweens::NewSequence().Append(a.tween).Join(b.tween).OnComplete([&] { done = true; });
    world.RunSeconds(0.25);
    a.tween.Kill();
    world.RunSeconds(0.3);
    EXPECT_TRUE(done);
    EXPECT_NEAR(a.value, 0.5f, 1e-4);
    EXPECT_EQ(b.value, 1.0f);
    EXPECT_EQ(a.events, (Events{"start", "kill"}));
}

// A refused step leaves the duration unchanged: s2 and s3 stay at 0, s1 at 0.5. Three tweens are
// refused, one each by s2, s3 and the started s1; the refused interval has its own message.
TEST(TweenSequences, AStepJoinsOneSequenceBeforeItRuns) {
    Testing::TestWorld world;
    float x = 0;
    auto make = [&] { return Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.5f); };
    Tween t = make();
    Sequence s1 = Tweens::NewSequence().Append(t);
    Sequence s2 = Tweens::NewSequence().Append(t);  // already in s1
    EXPECT_NEAR(s1.Duration(), 0.5f, 1e-6);
    EXPECT_NEAR(s2.Duration(), 0.0f, 1e-6);
    Tween running = make();
    world.RunFrame();
    Sequence s3 = Tweens::NewSequence().Append(running);  // already updated
    EXPECT_NEAR(s3.Duration(), 0.0f, 1e-6);
    s1.Append(make());  // s1 has started
    s1.AppendInterval(1.0f);
    EXPECT_NEAR(s1.Duration(), 0.5f, 1e-6);
    EXPECT_EQ(world.Log().Count("Tween not added"), 3u);
    EXPECT_EQ(world.Log().Count("Step not added"), 1u);
}

// Goto passes the whole 1 s sequence without a frame, yet callbacks fire by their place in time:
// the one at 0.5 comes first although it was added after the tween. At 1 s the step's completion
// precedes the appended callback, and the sequence's own comes last.
TEST(TweenSequences, CallbacksInsertedAndAppendedFireInOrderOnAJump) {
    Testing::TestWorld world;
    std::vector<std::string> order;
    float x = 0;
    Sequence s = Tweens::NewSequence()
                     .Append(Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f)
                                 .OnComplete([&] { order.push_back("tween"); }))
                     .InsertCallback(0.5f, [&] { order.push_back("at 0.5"); })
                     .AppendCallback([&] { order.push_back("end"); })
                     .OnComplete([&] { order.push_back("sequence"); });
    s.Goto(5.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"at 0.5", "tween", "end", "sequence"}));
}

// Each prepend moves the existing steps later, so a loop is a 0.25 s gap, the 0.25 s tween, then
// `a` from 0.5 to 1.0. Passing false measures a single loop: 1.5 s elapsed is 0.5 s into the
// second.
TEST(TweenSequences, DurationsAndPrepend) {
    Testing::TestWorld world;
    float x = 0;
    auto make = [&](float d) { return Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, d); };
    Tween a = make(0.5f);
    Sequence s = Tweens::NewSequence().Append(a).Prepend(make(0.25f)).PrependInterval(0.25f).SetLoops(2);
    EXPECT_NEAR(s.Duration(false), 1.0f, 1e-6);
    EXPECT_NEAR(s.Duration(), 2.0f, 1e-6);
    Sequence endless = Tweens::NewSequence().Append(make(0.5f)).SetLoops(-1);
    EXPECT_TRUE(std::isinf(endless.Duration()));
    world.RunSeconds(1.5);
    EXPECT_NEAR(s.Elapsed(), 1.5f, 1e-5);
    EXPECT_NEAR(s.Elapsed(false), 0.5f, 1e-5);
    EXPECT_NEAR(a.Elapsed(), 0.0f, 1e-6);  // second loop: the step has not started again yet
}

}  // namespace
