#pragma once
// Helpers for the tween tests: code run inside a frame (as game code is, before phase 8), and
// float steps that record when they start and end.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/runtime/time.h"
#include "engine/testing/test_world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tweens.h"

namespace TweenTest {

// Runs an action in the per-frame phase of the next frame.
class FrameAction : public Engine::Behaviour {
public:
    std::function<void()> action;
    void OnUpdate() override {
        if (action) {
            auto a = std::move(action);
            action = nullptr;
            a();
        }
    }
};

// Runs `build` in the next frame and returns that frame's time (the tweens' time zero).
inline double BuildInFrame(Engine::Testing::TestWorld& world, std::function<void()> build) {
    auto* go = Engine::GameObject::Create("builder");
    double t0 = 0;
    go->AddComponent<FrameAction>()->action = [&] {
        t0 = Engine::Time::TimeSinceStart();
        build();
    };
    world.RunFrame();
    return t0;
}

struct Probe {
    float value = 0;
    double started = -1;
    double completed = -1;
    int completions = 0;
    int stepCompletions = 0;
};

// A linear float tween (unless another ease is given) on a probe that records its start and its
// first completion (frame times).
inline Engine::Tween ProbeTween(Probe& p, float end, float duration) {
    return Engine::Tweens::To([&p] { return p.value; }, [&p](float v) { p.value = v; }, end, duration)
        .SetEase(Engine::Ease::Linear)
        .OnStart([&p] { p.started = Engine::Time::TimeSinceStart(); })
        .OnStepComplete([&p] { ++p.stepCompletions; })
        .OnComplete([&p] {
            if (p.completions++ == 0) p.completed = Engine::Time::TimeSinceStart();
        });
}

// Runs frames until `seconds` after `origin`.
inline void RunUntilTime(Engine::Testing::TestWorld& world, double origin, double seconds) {
    while (Engine::Time::TimeSinceStart() - origin < seconds - 1e-9) world.RunFrame();
}

}  // namespace TweenTest
