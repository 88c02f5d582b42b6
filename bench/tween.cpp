// Tweens: one frame with 10,000 running tweens (a fifth of them steps of sequences); 10,000 float or
// transform tweens beside a naive loop doing only the unavoidable work; frames that create and kill
// 10,000 tweens, with the heap measured across 1,000 of them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/engine.h"
#include "engine/runtime/frame_loop.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tweens.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

std::vector<Engine::Transform*> MakeObjects(int count) {
    std::vector<Engine::Transform*> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) out.push_back(Engine::GameObject::Create("t")->GetTransform());
    return out;
}

// Endless tweens, so that all of them are still running in every measured frame.
void MakeRunning(const std::vector<Engine::Transform*>& objects, int inSequences) {
    using namespace Engine;
    int loose = static_cast<int>(objects.size()) - inSequences;
    for (int i = 0; i < loose; ++i) {
        Transform* t = objects[i];
        switch (i % 4) {
            case 0: Tweens::LocalMove(t, Vector3(1, 2, 3), 1.0f).SetLoops(-1, LoopType::Yoyo); break;
            case 1: Tweens::Scale(t, 2.0f, 0.7f).SetLoops(-1, LoopType::Restart); break;
            case 2:
                Tweens::LocalRotate(t, Vector3(0, 90, 0), 0.5f).SetLoops(-1, LoopType::Incremental).SetEase(Ease::Linear);
                break;
            default: Tweens::LocalMoveY(t, 3.0f, 1.3f).SetLoops(-1, LoopType::Yoyo).OnUpdate([] {}); break;
        }
    }
    // Sequences of five steps: moves, a joined scale, a delayed step and a callback.
    for (int i = loose; i + 5 <= static_cast<int>(objects.size()); i += 5) {
        Tweens::NewSequence()
            .Append(Tweens::LocalMove(objects[i], Vector3(1, 0, 0), 0.4f))
            .Join(Tweens::Scale(objects[i + 1], 1.5f, 0.3f))
            .Append(Tweens::LocalMoveX(objects[i + 2], -1.0f, 0.4f).SetDelay(0.1f))
            .AppendCallback([] {})
            .Append(Tweens::LocalRotate(objects[i + 3], Vector3(0, 0, 45), 0.3f))
            .Insert(0.2f, Tweens::LocalMoveZ(objects[i + 4], 2.0f, 0.5f))
            .SetLoops(-1, LoopType::Yoyo);
    }
}

// Arguments: tweens, and fifths of them in sequences.
void BM_TweenUpdate(benchmark::State& state) {
    Engine::ResetEngine();
    auto objects = MakeObjects(static_cast<int>(state.range(0)));
    MakeRunning(objects, static_cast<int>(state.range(0)) / 5 * state.range(1));
    Engine::FrameLoop::RunFrame(kStep);
    for (auto _ : state) Engine::FrameLoop::RunFrame(kStep);
    state.counters["running"] = static_cast<double>(Engine::detail::PoolStats().running);
    Engine::ResetEngine();
}
// The machine is shared: the least of several runs is the figure that tells.
double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK(BM_TweenUpdate)
    ->Unit(benchmark::kMicrosecond)
    ->Args({10000, 1})
    ->Args({1000, 1})
    ->Args({0, 1})
    ->Repetitions(8)
    ->ComputeStatistics("min", Least)
    ->ReportAggregatesOnly(true);

// ---- Against a naive loop -----------------------------------------------------------------
// The naive loop does what no tween can avoid: advance the time, evaluate the ease (OutQuad, the
// default) and write the value, through the same kind of setter the tween is given (for floats a
// std::function, for transforms SetLocalPosition). Both run in each iteration, one after the
// other, so that they see the same machine; the benchmark's time is the tween frame's, and `ratio`
// is tween time over naive time. For floats `ratio_direct` is against a loop that writes the float
// itself, which no getter-and-setter tween can do.

using Clock = std::chrono::steady_clock;

inline float OutQuad(float t) {
    float u = 1.0f - t;
    return 1.0f - u * u;
}

struct NaiveFloat {
    std::function<void(float)> set;
    float start, change, duration, elapsed;
};

struct DirectFloat {
    float* value;
    float start, change, duration, elapsed;
};

void DirectFloatStep(std::vector<DirectFloat>& items, float dt) {
    for (DirectFloat& n : items) {
        n.elapsed += dt;
        if (n.elapsed >= n.duration) n.elapsed -= n.duration;
        *n.value = n.start + n.change * OutQuad(n.elapsed / n.duration);
    }
}

void NaiveFloatStep(std::vector<NaiveFloat>& items, float dt) {
    for (NaiveFloat& n : items) {
        n.elapsed += dt;
        if (n.elapsed >= n.duration) n.elapsed -= n.duration;
        n.set(n.start + n.change * OutQuad(n.elapsed / n.duration));
    }
}

struct NaiveMove {
    Engine::Transform* t;
    Engine::Vector3 start, change;
    float duration, elapsed;
};

void NaiveMoveStep(std::vector<NaiveMove>& items, float dt) {
    for (NaiveMove& n : items) {
        n.elapsed += dt;
        if (n.elapsed >= n.duration) n.elapsed -= n.duration;
        n.t->SetLocalPosition(n.start + n.change * OutQuad(n.elapsed / n.duration));
    }
}

template <class Naive>
void RunBeside(benchmark::State& state, Naive naive, const std::function<void()>& direct = nullptr) {
    double tween = 0, plain = 0, bare = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        Engine::FrameLoop::RunFrame(kStep);
        auto b = Clock::now();
        naive();
        auto c = Clock::now();
        if (direct) direct();
        auto d = Clock::now();
        double t = std::chrono::duration<double>(b - a).count();
        tween += t;
        plain += std::chrono::duration<double>(c - b).count();
        bare += std::chrono::duration<double>(d - c).count();
        state.SetIterationTime(t);
    }
    state.counters["naive_us"] = benchmark::Counter(plain * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = plain > 0 ? tween / plain : 0;
    if (direct) state.counters["ratio_direct"] = bare > 0 ? tween / bare : 0;
}

float Duration(int i) { return 0.5f + 0.01f * static_cast<float>(i % 50); }

void BM_FloatTweens(benchmark::State& state) {
    using namespace Engine;
    ResetEngine();
    int n = static_cast<int>(state.range(0));
    std::vector<float> tweened(n, 0.0f), plain(n, 0.0f), bare(n, 0.0f);
    std::vector<NaiveFloat> naive;
    std::vector<DirectFloat> direct;
    naive.reserve(n);
    direct.reserve(n);
    for (int i = 0; i < n; ++i) {
        float* v = &tweened[i];
        float end = 1.0f + static_cast<float>(i % 7);
        Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, end, Duration(i)).SetLoops(-1, LoopType::Restart);
        float* w = &plain[i];
        naive.push_back({[w](float x) { *w = x; }, 0.0f, end, Duration(i), 0.0f});
        direct.push_back({&bare[i], 0.0f, end, Duration(i), 0.0f});
    }
    FrameLoop::RunFrame(kStep);
    RunBeside(
        state, [&] { NaiveFloatStep(naive, static_cast<float>(kStep)); },
        [&] { DirectFloatStep(direct, static_cast<float>(kStep)); });
    benchmark::DoNotOptimize(plain.data());
    benchmark::DoNotOptimize(bare.data());
    benchmark::DoNotOptimize(tweened.data());
    ResetEngine();
}

void BM_TransformTweens(benchmark::State& state) {
    using namespace Engine;
    ResetEngine();
    int n = static_cast<int>(state.range(0));
    auto tweened = MakeObjects(n), plain = MakeObjects(n);
    std::vector<NaiveMove> naive;
    naive.reserve(n);
    for (int i = 0; i < n; ++i) {
        Vector3 end(1.0f, 2.0f, static_cast<float>(i % 5));
        Tweens::LocalMove(tweened[i], end, Duration(i)).SetLoops(-1, LoopType::Restart);
        naive.push_back({plain[i], Vector3(0.0f), end, Duration(i), 0.0f});
    }
    FrameLoop::RunFrame(kStep);
    RunBeside(state, [&] { NaiveMoveStep(naive, static_cast<float>(kStep)); });
    ResetEngine();
}

BENCHMARK(BM_FloatTweens)
    ->Arg(10000)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(8)
    ->ComputeStatistics("min", Least)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TransformTweens)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(8)
    ->ComputeStatistics("min", Least)
    ->ReportAggregatesOnly(true);

// 2,000 endless sequences of five joined local moves against the same 10,000 moves run loose, in
// the same run: each iteration builds one set, runs a frame to start it, then times the frames of
// `kFrames`; `ratio` is the sequences' time over the loose tweens'.
void MakeJoined(const std::vector<Engine::Transform*>& objects, bool inSequences) {
    using namespace Engine;
    auto move = [&](int i) {
        return Tweens::LocalMove(objects[i], Vector3(1.0f, 2.0f, static_cast<float>(i % 5)), Duration(i / 5));
    };
    for (int i = 0; i + 5 <= static_cast<int>(objects.size()); i += 5) {
        if (!inSequences) {
            for (int k = 0; k < 5; ++k) move(i + k).SetLoops(-1, LoopType::Restart);
            continue;
        }
        Sequence s = Tweens::NewSequence().Append(move(i));
        for (int k = 1; k < 5; ++k) s.Join(move(i + k));
        s.SetLoops(-1, LoopType::Restart);
    }
}

void BM_SequencesAgainstLoose(benchmark::State& state) {
    using namespace Engine;
    constexpr int kFrames = 20;
    double timed[2] = {0, 0};
    for (auto _ : state) {
        double frameTime = 0;
        for (int set = 0; set < 2; ++set) {
            ResetEngine();
            auto objects = MakeObjects(10000);
            MakeJoined(objects, set == 0);
            FrameLoop::RunFrame(kStep);
            auto a = Clock::now();
            for (int f = 0; f < kFrames; ++f) FrameLoop::RunFrame(kStep);
            double t = std::chrono::duration<double>(Clock::now() - a).count() / kFrames;
            timed[set] += t;
            if (set == 0) frameTime = t;
        }
        state.SetIterationTime(frameTime);
    }
    ResetEngine();
    state.counters["loose_us"] = benchmark::Counter(timed[1] * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = timed[1] > 0 ? timed[0] / timed[1] : 0;
}
BENCHMARK(BM_SequencesAgainstLoose)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ComputeStatistics("min", Least)
    ->ReportAggregatesOnly(true);

// One frame: 10,000 tweens made (each with a completion callback, a fifth of them in sequences of
// two), half killed by hand, the rest by kill-all.
void CreateAndKill(const std::vector<Engine::Transform*>& objects) {
    using namespace Engine;
    int n = static_cast<int>(objects.size());
    int loose = n - n / 5;
    for (int i = 0; i < loose; ++i) {
        Tween t = Tweens::LocalMove(objects[i], Vector3(1, 0, 0), 1.0f).OnComplete([] {});
        if (i % 2) t.Kill();
    }
    for (int i = loose; i + 2 <= n; i += 2)
        Tweens::NewSequence()
            .Append(Tweens::LocalMove(objects[i], Vector3(0, 1, 0), 0.5f))
            .Join(Tweens::Scale(objects[i + 1], 2.0f, 0.5f));
    FrameLoop::RunFrame(kStep);
    Tweens::KillAll();
}

void BM_TweenCreateKill(benchmark::State& state) {
    Engine::ResetEngine();
    auto objects = MakeObjects(static_cast<int>(state.range(0)));
    CreateAndKill(objects);
    for (auto _ : state) CreateAndKill(objects);
    Engine::ResetEngine();
}
BENCHMARK(BM_TweenCreateKill)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(10000)
    ->Repetitions(5)
    ->ComputeStatistics("min", Least)
    ->ReportAggregatesOnly(true);

// The heap in use after a warm-up frame and after 1,000 more frames of create-and-kill.
void BM_TweenHeapGrowth(benchmark::State& state) {
    for (auto _ : state) {
        Engine::ResetEngine();
        auto objects = MakeObjects(10000);
        for (int i = 0; i < 3; ++i) CreateAndKill(objects);
        Engine::FrameLoop::RunFrame(kStep);
        std::size_t before = mallinfo2().uordblks;
        std::size_t capacity = Engine::detail::PoolStats().capacity;
        for (int frame = 0; frame < 1000; ++frame) CreateAndKill(objects);
        Engine::FrameLoop::RunFrame(kStep);
        std::size_t after = mallinfo2().uordblks;
        state.counters["heap_before_bytes"] = static_cast<double>(before);
        state.counters["heap_growth_bytes"] = static_cast<double>(after) - static_cast<double>(before);
        state.counters["pool_growth_records"] =
            static_cast<double>(Engine::detail::PoolStats().capacity) - static_cast<double>(capacity);
        Engine::ResetEngine();
    }
}
BENCHMARK(BM_TweenHeapGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
