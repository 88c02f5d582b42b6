/*
 * Keeps the clocks of the game in the Context. BeginFrame advances the frame clocks, and
 * BeginFixedStep and EndFixedStep bracket each fixed step. Between those two calls, DeltaTime,
 * UnscaledDeltaTime and TimeSinceStart answer with fixed-step values, so the same code can run in
 * either place.
 */
#include "engine/runtime/time.h"

#include <algorithm>

#include "engine/core/context.h"

namespace Engine {

namespace {
struct TimeState {
    double delta = 0, unscaledDelta = 0;
    double time = 0, unscaledTime = 0, realTime = 0, fixedTime = 0;
    float fixedDelta = 0.02f;
    float scale = 1.0f;
    float maxDelta = 1.0f / 3.0f;
    long long frame = 0;
    long long fixedSteps = 0;
    int targetFps = -1;
    bool inFixed = false;
};
TimeState& State() {
    return Context::Get<TimeState>();
}
}  // namespace

float Time::DeltaTime() {
    TimeState& g = State();
    return g.inFixed ? g.fixedDelta : static_cast<float>(g.delta);
}
float Time::UnscaledDeltaTime() {
    TimeState& g = State();
    return g.inFixed ? g.fixedDelta : static_cast<float>(g.unscaledDelta);
}
double Time::TimeSinceStart() {
    TimeState& g = State();
    return g.inFixed ? g.fixedTime : g.time;
}
double Time::UnscaledTime() {
    TimeState& g = State();
    // Unlike TimeSinceStart, this does not switch to the fixed clock inside a step.
    return g.unscaledTime;
}
double Time::RealTime() {
    TimeState& g = State();
    return g.realTime;
}
float Time::FixedDeltaTime() {
    TimeState& g = State();
    return g.fixedDelta;
}
void Time::SetFixedDeltaTime(float seconds) {
    TimeState& g = State();
    // The lower bound keeps the step positive, so the fixed clock always advances.
    g.fixedDelta = std::max(0.0001f, seconds);
}
double Time::FixedTime() {
    TimeState& g = State();
    return g.fixedTime;
}
float Time::TimeScale() {
    TimeState& g = State();
    return g.scale;
}
void Time::SetTimeScale(float scale) {
    TimeState& g = State();
    // Negative scales become 0, which stops scaled time while unscaled time runs on.
    g.scale = std::max(0.0f, scale);
}
float Time::MaximumDeltaTime() {
    TimeState& g = State();
    return g.maxDelta;
}
void Time::SetMaximumDeltaTime(float seconds) {
    TimeState& g = State();
    g.maxDelta = std::max(0.001f, seconds);
}
long long Time::FrameCount() {
    TimeState& g = State();
    return g.frame;
}
int Time::TargetFrameRate() {
    TimeState& g = State();
    return g.targetFps;
}
void Time::SetTargetFrameRate(int fps) {
    TimeState& g = State();
    g.targetFps = fps;
}
bool Time::InFixedStep() {
    TimeState& g = State();
    return g.inFixed;
}
long long Time::FixedStepCount() {
    TimeState& g = State();
    return g.fixedSteps;
}

void Time::BeginFrame(double delta, double realDelta) {
    TimeState& g = State();
    // Limited before scaling: 0.5 s with a maximum of 1/3 s and a scale of 2 gives an unscaled
    // delta of 0.333 and a scaled one of 0.667. The real clock below takes its own, unlimited
    // delta.
    delta = std::clamp(delta, 0.0, static_cast<double>(g.maxDelta));
    g.unscaledDelta = delta;
    g.delta = delta * g.scale;
    g.time += g.delta;
    g.unscaledTime += delta;
    g.realTime += std::max(0.0, realDelta);
    ++g.frame;
}

void Time::BeginFixedStep() {
    TimeState& g = State();
    g.inFixed = true;
    // Advanced before the step's code runs, so with a step of 0.02 the first one sees a fixed time
    // of 0.02. The new step count also makes waits from earlier steps due.
    g.fixedTime += g.fixedDelta;
    ++g.fixedSteps;
}

void Time::EndFixedStep() {
    TimeState& g = State();
    g.inFixed = false;
}


}  // namespace Engine
