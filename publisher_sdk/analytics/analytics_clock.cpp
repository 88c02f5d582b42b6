/*
 * Supplies analytics with the time, the time-zone offset and a percentage roll, each from a
 * replacement function when one is set and from the system otherwise. The replacements sit in one
 * shared Clocks object, which an engine reset empties.
 */
#include "publisher_sdk/analytics/analytics_clock.h"

#include <chrono>
#include <ctime>
#include <random>

#include "engine/runtime/engine_reset.h"

namespace Qez::Analytics {

namespace {
struct Clocks {
    std::function<std::int64_t()> now;
    std::function<std::int64_t()> offset;
    std::function<int()> roll;
};
Clocks& C() {
    // Created on first use and not freed, so it stays usable while other statics are destroyed.
    static auto* c = new Clocks();
    return *c;
}
// Static initialisation runs the lambda, which registers the hook without a setup call.
const bool registered = [] {
    Engine::AddResetHook([] { C() = Clocks{}; });
    return true;
}();
}  // namespace

std::int64_t AnalyticsClock::NowMs() {
    if (C().now) return C().now();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t AnalyticsClock::TimezoneOffsetSeconds() {
    if (C().offset) return C().offset();
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

int AnalyticsClock::Roll() {
    if (C().roll) return C().roll();
    std::random_device device;
    return std::uniform_int_distribution<int>(0, 99)(device);
}

void AnalyticsClock::SetNow(std::function<std::int64_t()> now) {
    C().now = std::move(now);
}
void AnalyticsClock::SetTimezoneOffset(std::function<std::int64_t()> offset) {
    C().offset = std::move(offset);
}
void AnalyticsClock::SetRoll(std::function<int()> roll) {
    C().roll = std::move(roll);
}

}  // namespace Qez::Analytics
