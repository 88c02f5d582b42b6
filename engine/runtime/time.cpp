#include "engine/runtime/time.h"

#include <algorithm>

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
TimeState g;
}  // namespace

float Time::DeltaTime() {
    return g.inFixed ? g.fixedDelta : static_cast<float>(g.delta);
}
float Time::UnscaledDeltaTime() {
    return g.inFixed ? g.fixedDelta : static_cast<float>(g.unscaledDelta);
}
double Time::TimeSinceStart() {
    return g.inFixed ? g.fixedTime : g.time;
}
double Time::UnscaledTime() {
    return g.unscaledTime;
}
double Time::RealTime() {
    return g.realTime;
}
float Time::FixedDeltaTime() {
    return g.fixedDelta;
}
void Time::SetFixedDeltaTime(float seconds) {
    g.fixedDelta = std::max(0.0001f, seconds);
}
double Time::FixedTime() {
    return g.fixedTime;
}
float Time::TimeScale() {
    return g.scale;
}
void Time::SetTimeScale(float scale) {
    g.scale = std::max(0.0f, scale);
}
float Time::MaximumDeltaTime() {
    return g.maxDelta;
}
void Time::SetMaximumDeltaTime(float seconds) {
    g.maxDelta = std::max(0.001f, seconds);
}
long long Time::FrameCount() {
    return g.frame;
}
int Time::TargetFrameRate() {
    return g.targetFps;
}
void Time::SetTargetFrameRate(int fps) {
    g.targetFps = fps;
}
bool Time::InFixedStep() {
    return g.inFixed;
}
long long Time::FixedStepCount() {
    return g.fixedSteps;
}

void Time::BeginFrame(double delta, double realDelta) {
    delta = std::clamp(delta, 0.0, static_cast<double>(g.maxDelta));
    g.unscaledDelta = delta;
    g.delta = delta * g.scale;
    g.time += g.delta;
    g.unscaledTime += delta;
    g.realTime += std::max(0.0, realDelta);
    ++g.frame;
}

void Time::BeginFixedStep() {
    g.inFixed = true;
    g.fixedTime += g.fixedDelta;
    ++g.fixedSteps;
}

void Time::EndFixedStep() {
    g.inFixed = false;
}

void Time::Reset() {
    float fixed = 0.02f;
    g = TimeState{};
    g.fixedDelta = fixed;
}

}  // namespace Engine
