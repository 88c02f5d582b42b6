// Sequence timing: when each step starts and ends, and the values between, on the 1/60 s test
// world (sample times are whole frames). The sequence is built inside a frame, as game code builds it, so its time zero is that
// frame's time.
#include <gtest/gtest.h>

#include <cmath>

#include "tween_test_util.h"

using namespace Engine;
using TweenTest::Probe;
using TweenTest::ProbeTween;

namespace {

struct Span {
    double start;
    double end;
};
struct Sample {
    double time;
    int probe;
    float value;
};
struct TimingCase {
    const char* name;
    int probes;
    std::function<Tween(std::vector<Probe>&)> build;
    std::vector<Span> spans;  // per probe
    std::vector<Sample> samples;
    double total;  // when the whole tween completes
};

float OutQuad(float t) { return 1 - (1 - t) * (1 - t); }

// A speed-based step that drives probe 0's value and records its times on probe 1.
Tween SpeedStep(std::vector<Probe>& p, float end, float unitsPerSecond) {
    return Tweens::To([&p] { return p[0].value; }, [&p](float v) { p[0].value = v; }, end, unitsPerSecond)
        .SetSpeedBased()
        .SetEase(Ease::Linear)
        .OnStart([&p] { p[1].started = Time::TimeSinceStart(); })
        .OnComplete([&p] { p[1].completed = Time::TimeSinceStart(); });
}

std::vector<TimingCase> Cases() {
    return {
        {"append after a delayed tween", 3,
         [](std::vector<Probe>& p) -> Tween {
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.5f))
                 .Append(ProbeTween(p[1], 1, 0.5f).SetDelay(0.25f))
                 .Append(ProbeTween(p[2], 1, 0.25f));
         },
         {{0, 0.5}, {0.75, 1.25}, {1.25, 1.5}},
         {{0.25, 0, 0.5f}, {0.5, 1, 0.0f}, {0.7, 1, 0.0f}, {1.0, 1, 0.5f}, {1.35, 2, 0.4f}},
         1.5},
        {"join after a delayed tween", 3,
         [](std::vector<Probe>& p) -> Tween {
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.5f))
                 .Append(ProbeTween(p[1], 1, 0.5f).SetDelay(0.25f))
                 .Join(ProbeTween(p[2], 1, 0.25f));
         },
         {{0, 0.5}, {0.75, 1.25}, {0.75, 1.0}},
         {{0.6, 2, 0.0f}, {0.85, 2, 0.4f}, {1.0, 1, 0.5f}},
         1.25},
        {"join after an interval", 3,
         [](std::vector<Probe>& p) -> Tween {
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.5f))
                 .AppendInterval(0.25f)
                 .Join(ProbeTween(p[1], 1, 0.5f))
                 .Append(ProbeTween(p[2], 1, 0.25f));
         },
         {{0, 0.5}, {0.5, 1.0}, {1.0, 1.25}},
         {{0.75, 1, 0.5f}, {1.1, 2, 0.4f}},
         1.25},
        {"join after a callback", 3,
         [](std::vector<Probe>& p) -> Tween {
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.5f))
                 .AppendCallback([&p] { p[2].started = p[2].completed = Time::TimeSinceStart(); })
                 .Join(ProbeTween(p[1], 1, 0.25f));
         },
         {{0, 0.5}, {0.5, 0.75}, {0.5, 0.5}},
         {{0.6, 1, 0.4f}},
         0.75},
        {"insert at a negative time", 3,
         [](std::vector<Probe>& p) -> Tween {
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.5f))
                 .Insert(-0.25f, ProbeTween(p[1], 1, 0.5f))
                 .Append(ProbeTween(p[2], 1, 0.25f));
         },
         // The inserted step is already half way when the sequence starts.
         {{0, 0.5}, {0, 0.25}, {0.5, 0.75}},
         {{0, 1, 0.5f}, {0.1, 1, 0.7f}, {0.6, 2, 0.4f}},
         0.75},
        {"nested sequence with a delay", 4,
         [](std::vector<Probe>& p) -> Tween {
             Sequence inner = Tweens::NewSequence()
                                  .Append(ProbeTween(p[1], 1, 0.25f))
                                  .Append(ProbeTween(p[2], 1, 0.25f))
                                  .SetDelay(0.25f);
             return Tweens::NewSequence().Append(ProbeTween(p[0], 1, 0.5f)).Append(inner).Join(
                 ProbeTween(p[3], 1, 0.25f));
         },
         {{0, 0.5}, {0.75, 1.0}, {1.0, 1.25}, {0.75, 1.0}},
         {{0.6, 1, 0.0f}, {0.85, 1, 0.4f}, {0.85, 3, 0.4f}, {1.1, 2, 0.4f}},
         1.25},
        {"ease on the whole sequence", 2,
         [](std::vector<Probe>& p) -> Tween {
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.25f))
                 .Append(ProbeTween(p[1], 1, 0.75f).SetEase(Ease::Unset))
                 .SetEase(Ease::InQuad);
         },
         // Mapped time m = s²: the first step ends when m = 0.25, at s = 0.5.
         {{0, 0.5}, {0.5, 1.0}},
         {{0.25, 0, 0.25f}, {0.5, 0, 1.0f}, {0.75, 1, OutQuad(0.3125f / 0.75f)}, {1.0, 1, 1.0f}},
         1.0},
        {"yoyo loops inside a sequence", 2,
         [](std::vector<Probe>& p) -> Tween {
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.25f).SetLoops(2, LoopType::Yoyo))
                 .Append(ProbeTween(p[1], 1, 0.25f));
         },
         {{0, 0.5}, {0.5, 0.75}},
         {{0.1, 0, 0.4f}, {0.25, 0, 1.0f}, {0.4, 0, 0.4f}, {0.5, 0, 0.0f}, {0.6, 1, 0.4f}},
         0.75},
        {"incremental loops inside a sequence", 2,
         [](std::vector<Probe>& p) -> Tween {
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.25f).SetLoops(3, LoopType::Incremental))
                 .Append(ProbeTween(p[1], 1, 0.25f));
         },
         {{0, 0.75}, {0.75, 1.0}},
         {{0.1, 0, 0.4f}, {0.35, 0, 1.4f}, {0.6, 0, 2.4f}, {0.75, 0, 3.0f}, {0.85, 1, 0.4f}},
         1.0},
        {"yoyo loops of a sequence", 2,
         [](std::vector<Probe>& p) -> Tween {
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.25f))
                 .Append(ProbeTween(p[1], 1, 0.25f))
                 .SetLoops(2, LoopType::Yoyo);
         },
         {{0, 0.25}, {0.25, 0.5}},
         {{0.35, 1, 0.4f}, {0.6, 1, 0.6f}, {0.75, 1, 0.0f}, {0.75, 0, 1.0f}, {0.85, 0, 0.6f}, {1.0, 0, 0.0f}},
         1.0},
        {"incremental loops of a sequence", 1,
         [](std::vector<Probe>& p) -> Tween {
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.25f))
                 .AppendInterval(0.25f)
                 .SetLoops(3, LoopType::Incremental);
         },
         {{0, 0.25}},
         {{0.1, 0, 0.4f}, {0.35, 0, 1.0f}, {0.6, 0, 1.4f}, {0.85, 0, 2.0f}, {1.1, 0, 2.4f}, {1.5, 0, 3.0f}},
         1.5},
        {"yoyo loops outside a sequence", 1,
         [](std::vector<Probe>& p) { return ProbeTween(p[0], 1, 0.25f).SetLoops(3, LoopType::Yoyo); },
         {{0, 0.75}},
         {{0.1, 0, 0.4f}, {0.25, 0, 1.0f}, {0.4, 0, 0.4f}, {0.5, 0, 0.0f}, {0.6, 0, 0.4f}, {0.75, 0, 1.0f}},
         0.75},
        {"incremental loops outside a sequence", 1,
         [](std::vector<Probe>& p) { return ProbeTween(p[0], 1, 0.25f).SetLoops(2, LoopType::Incremental); },
         {{0, 0.5}},
         {{0.1, 0, 0.4f}, {0.35, 0, 1.4f}, {0.5, 0, 2.0f}},
         0.5},
        {"speed-based tween inside a sequence", 3,
         [](std::vector<Probe>& p) -> Tween {
             // The distance is read when the step starts: from 1 (where the first step left the
             // value) to 4, at 6 units per second.
             return Tweens::NewSequence()
                 .Append(ProbeTween(p[0], 1, 0.5f))
                 .Append(SpeedStep(p, 4, 6))
                 .Append(ProbeTween(p[2], 1, 0.25f));
         },
         {{0, 0.5}, {0.5, 1.0}, {1.0, 1.25}},
         {{0.75, 0, 2.5f}, {0.85, 2, 0.0f}, {1.0, 0, 4.0f}, {1.1, 2, 0.4f}},
         1.25},
    };
}

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class SequenceTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(SequenceTiming, StepsStartEndAndValues) {
    const TimingCase& c = GetParam();
    Testing::TestWorld world;
    std::vector<Probe> probes(c.probes);
    double done = -1;
    double t0 = TweenTest::BuildInFrame(world, [&] {
        // The kill after the end comes in the same frame as the completion.
        c.build(probes).OnKill([&] { done = Time::TimeSinceStart(); });
    });
    auto samples = c.samples;
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.time < b.time; });
    for (const Sample& s : samples) {
        TweenTest::RunUntilTime(world, t0, s.time);
        EXPECT_NEAR(probes[s.probe].value, s.value, 1e-4) << "step " << s.probe << " at " << s.time;
    }
    TweenTest::RunUntilTime(world, t0, c.total + 0.2);
    for (std::size_t i = 0; i < c.spans.size(); ++i) {
        EXPECT_NEAR(probes[i].started - t0, c.spans[i].start, 1e-9) << "start of step " << i;
        EXPECT_NEAR(probes[i].completed - t0, c.spans[i].end, 1e-9) << "end of step " << i;
    }
    EXPECT_NEAR(done - t0, c.total, 1e-9) << "end of the whole";
}

INSTANTIATE_TEST_SUITE_P(Cases, SequenceTiming, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TimingCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Loops inside a sequence report each loop's end.
TEST(SequenceTimingExtra, StepCompletePerLoopInsideASequence) {
    Testing::TestWorld world;
    Probe p;
    TweenTest::BuildInFrame(world, [&] {
        Tweens::NewSequence().Append(ProbeTween(p, 1, 0.25f).SetLoops(3, LoopType::Yoyo));
    });
    world.RunSeconds(1.0);
    EXPECT_EQ(p.stepCompletions, 3);
    EXPECT_EQ(p.completions, 1);
}

// The start value of a step is read when the sequence reaches it, not when it is built.
TEST(SequenceTimingExtra, StartValueReadWhenReached) {
    Testing::TestWorld world;
    float x = 0;
    double t0 = TweenTest::BuildInFrame(world, [&] {
        Tweens::NewSequence()
            .AppendInterval(0.5f)
            .Append(Tweens::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.5f).SetEase(Ease::Linear));
    });
    TweenTest::RunUntilTime(world, t0, 0.25);
    x = 6;  // moved by someone else while the sequence waits
    TweenTest::RunUntilTime(world, t0, 0.75);
    EXPECT_NEAR(x, 8.0f, 1e-4);
}

// Seeking a sequence past a step starts the step then, in timeline order.
TEST(SequenceTimingExtra, GotoStartsStepsInOrder) {
    Testing::TestWorld world;
    float x = 0;
    Sequence s;
    TweenTest::BuildInFrame(world, [&] {
        auto step = [&](float end) {
            return Tweens::To([&] { return x; }, [&](float v) { x = v; }, end, 0.5f).SetEase(Ease::Linear);
        };
        s = Tweens::NewSequence().Append(step(2)).Append(step(4));
        s.Pause();
    });
    EXPECT_EQ(x, 0.0f);
    s.Goto(0.75f);
    EXPECT_NEAR(x, 3.0f, 1e-4);  // the second step started from 2, where the first ended
    s.Goto(0.25f);
    EXPECT_NEAR(x, 1.0f, 1e-4);
}

// A flash ease on a sequence sends its time back and forth: the steps follow both ways.
TEST(SequenceTimingExtra, FlashEaseOnASequenceRunsStepsBackAndForth) {
    Testing::TestWorld world;
    Probe p;
    double t0 = TweenTest::BuildInFrame(world, [&] {
        Tweens::NewSequence().Append(ProbeTween(p, 1, 0.4f)).SetEase(Ease::OutFlash).SetLoops(2, LoopType::Yoyo);
    });
    const std::pair<double, float> samples[] = {{0.1, 0.75f}, {0.2, 1.0f}, {0.3, 0.25f}, {0.4, 0.0f},
                                                {0.5, 0.25f}, {0.6, 1.0f}, {0.7, 0.75f}, {0.8, 0.0f}};
    for (auto [time, value] : samples) {
        TweenTest::RunUntilTime(world, t0, time);
        EXPECT_NEAR(p.value, value, 1e-4) << "at " << time;
    }
    EXPECT_EQ(p.completions, 2);  // the step reached its end once in each loop
}

// A speed-based step in a nested sequence moves the later steps of both sequences.
TEST(SequenceTimingExtra, SpeedBasedStepInANestedSequence) {
    Testing::TestWorld world;
    std::vector<Probe> p(3);
    double t0 = TweenTest::BuildInFrame(world, [&] {
        Sequence inner = Tweens::NewSequence()
                             .AppendInterval(0.25f)
                             .Append(Tweens::To([&] { return p[0].value; }, [&](float v) { p[0].value = v; }, 2.0f, 4.0f)
                                         .SetSpeedBased()
                                         .SetEase(Ease::Linear))
                             .Append(ProbeTween(p[1], 1, 0.25f));
        Tweens::NewSequence().Append(inner).Append(ProbeTween(p[2], 1, 0.25f));
    });
    TweenTest::RunUntilTime(world, t0, 1.5);
    EXPECT_NEAR(p[1].started - t0, 0.75, 1e-9);  // 0.25 s interval, then 2 units at 4 per second
    EXPECT_NEAR(p[2].started - t0, 1.0, 1e-9);
    EXPECT_NEAR(p[2].completed - t0, 1.25, 1e-9);
}

// Inserted callbacks fire whenever the sequence's time arrives at them, so also on the way back.
TEST(SequenceTimingExtra, CallbacksOfAYoyoSequenceFireBothWays) {
    Testing::TestWorld world;
    std::vector<double> at;
    double t0 = TweenTest::BuildInFrame(world, [&] {
        Tweens::NewSequence()
            .AppendInterval(0.5f)
            .InsertCallback(0.2f, [&] { at.push_back(Time::TimeSinceStart()); })
            .SetLoops(2, LoopType::Yoyo);
    });
    TweenTest::RunUntilTime(world, t0, 1.2);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0] - t0, 0.2, 1e-9);
    EXPECT_NEAR(at[1] - t0, 0.8, 1e-9);
}

// A callback at time 0 of a looping sequence fires at every loop start, also when the loop boundary
// falls exactly on a frame (0.5 s is 30 frames): in that frame, not the next.
TEST(SequenceTimingExtra, CallbackAtTimeZeroFiresOnEveryLoopStart) {
    for (LoopType type : {LoopType::Restart, LoopType::Incremental}) {
        SCOPED_TRACE(static_cast<int>(type));
        Testing::TestWorld world;
        std::vector<double> at;
        Probe p;
        double t0 = TweenTest::BuildInFrame(world, [&] {
            Tweens::NewSequence()
                .AppendCallback([&] { at.push_back(Time::TimeSinceStart()); })
                .Append(ProbeTween(p, 1, 0.5f))
                .SetLoops(3, type);
        });
        TweenTest::RunUntilTime(world, t0, 0.5);
        EXPECT_EQ(p.value, 1.0f);  // the exact end of a loop shows its end value
        TweenTest::RunUntilTime(world, t0, 2.0);
        ASSERT_EQ(at.size(), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k] - t0, 0.5 * k, 1e-9) << "loop " << k;
    }
}

}  // namespace

TEST(SequenceTimingExtra, StepsSteppedStraightOnTakeTheFullUpdatesValues) {
    // Each sequence is built twice: once as it stands, once with a custom curve equal to its own ease,
    // which no shortcut takes. Their steps must show the same values in every frame, and their
    // callback steps must fire as often.
    struct Build {
        const char* name;
        Ease sequenceEase;
        std::function<void(Sequence&, std::vector<float>&, int& calls)> steps;
        int loops;
        LoopType loopType;
    };
    auto to = [](std::vector<float>& v, int i, float end, float d) {
        return Tweens::To([&v, i] { return v[i]; }, [&v, i](float x) { v[i] = x; }, end, d);
    };
    std::vector<Build> builds = {
        {"five joined steps, endless", Ease::Linear,
         [&](Sequence& s, std::vector<float>& v, int&) {
             s.Append(to(v, 0, 1, 0.5f));
             for (int i = 1; i < 5; ++i) s.Join(to(v, i, static_cast<float>(i + 1), 0.5f));
         },
         -1, LoopType::Restart},
        {"appended, joined, inserted, an interval and a callback, yoyo, eased", Ease::InOutSine,
         [&](Sequence& s, std::vector<float>& v, int& calls) {
             s.Append(to(v, 0, 2, 0.4f))
                 .Join(to(v, 1, -1, 0.25f).SetEase(Ease::OutBack))
                 .AppendInterval(0.1f)
                 .AppendCallback([&calls] { ++calls; })
                 .Append(to(v, 2, 3, 0.3f).SetDelay(0.05f))
                 .Insert(0.2f, to(v, 3, 4, 0.6f).SetEase(Ease::Linear));
         },
         4, LoopType::Yoyo},
        {"incremental", Ease::Linear,
         [&](Sequence& s, std::vector<float>& v, int&) {
             s.Append(to(v, 0, 1, 0.3f)).Join(to(v, 1, 2, 0.2f)).Append(to(v, 2, 1, 0.25f).SetLoops(2, LoopType::Yoyo));
         },
         3, LoopType::Incremental},
    };
    for (auto& b : builds) {
        SCOPED_TRACE(b.name);
        Testing::TestWorld world;
        std::vector<float> plain(5, 0.0f), full(5, 0.0f);
        int plainCalls = 0, fullCalls = 0;
        TweenTest::BuildInFrame(world, [&] {
            Sequence a = Tweens::NewSequence();
            b.steps(a, plain, plainCalls);
            a.SetEase(b.sequenceEase).SetLoops(b.loops, b.loopType);
            Sequence c = Tweens::NewSequence();
            b.steps(c, full, fullCalls);
            Ease ease = b.sequenceEase;
            c.SetEase([ease](float t) { return Easing::Evaluate(ease, t); }).SetLoops(b.loops, b.loopType);
        });
        for (int frame = 0; frame < 200; ++frame) {
            world.RunFrame();
            for (int i = 0; i < 5; ++i) ASSERT_NEAR(plain[i], full[i], 1e-4f) << "frame " << frame << " step " << i;
        }
        EXPECT_EQ(plainCalls, fullCalls);
    }
}
