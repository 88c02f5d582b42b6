/*
 * Compares the engine's real time with a span kept in the context to tell whether the splash is
 * over; the default span of 0 is over from time 0.
 */
#include "engine/platform/splash_screen.h"

#include <algorithm>

#include "engine/core/context.h"
#include "engine/runtime/time.h"

namespace Engine {

namespace {
struct SplashState {
    double duration = 0;
};
SplashState& S() {
    return Context::Get<SplashState>();
}
}  // namespace

bool SplashScreen::IsFinished() {
    return Time::RealTime() >= S().duration;
}

double SplashScreen::Duration() {
    return S().duration;
}

void SplashScreen::SetDuration(double seconds) {
    S().duration = std::max(0.0, seconds);
}

}  // namespace Engine
