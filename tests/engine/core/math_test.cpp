/*
 * Checks the Mathf helpers against hand-worked results held in one table. Each row pairs a name
 * with a function and the float it should give, and the loop at the end calls them in order,
 * allowing a difference of 1e-4. Results that are ints or bools are converted to float, so true is
 * expected as 1. The order matters for the last two rows, because the first of them fills the
 * value that the second reads.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Engine;

TEST(Math, TheEngineHelpersKeepTheirUsualMeaning) {
    struct Case {
        const char* name;
        std::function<float()> value;
        float expected;
    };
    // Moves from 0 towards 10 at 60 steps a second, so 600 steps are ten seconds against a
    // smoothing time of 0.3. The speed limit of 1e6 is too high to matter. The largest excess over
    // 10 is kept through the pointer.
    auto smoothDampAfter = [](int steps, float* overshoot) {
        float x = 0, velocity = 0;
        for (int i = 0; i < steps; ++i) {
            x = Mathf::SmoothDamp(x, 10, velocity, 0.3f, 1e6f, 1.0f / 60.0f);
            *overshoot = std::max(*overshoot, x - 10);
        }
        return x;
    };
    float overshoot = 0;
    // Some rows worked out: repeating -1 over 3 adds one whole length and gives 2; ping-pong of 3
    // over 2 has gone 1 past the end and comes back to 1; from 350 to 10 the difference is -340,
    // which is 20 the short way. A clamp whose min is above its max tests the min first, so 1 in
    // (4, 2) gives 4 and 5 gives 2.
    std::vector<Case> cases = {
        {"clamp below", [] { return Mathf::Clamp(-1.0f, 0.0f, 5.0f); }, 0},
        {"clamp above", [] { return Mathf::Clamp(7.0f, 0.0f, 5.0f); }, 5},
        {"clamp with min above max: below min gives min", [] { return Mathf::Clamp(1.0f, 4.0f, 2.0f); }, 4},
        {"clamp with min above max: else above max gives max", [] { return Mathf::Clamp(5.0f, 4.0f, 2.0f); }, 2},
        {"int clamp with min above max", [] { return float(Mathf::Clamp(3, 4, 2)); }, 4},
        {"lerp clamps t", [] { return Mathf::Lerp(2.0f, 4.0f, 1.5f); }, 4},
        {"lerp unclamped", [] { return Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f); }, 5},
        {"inverse lerp", [] { return Mathf::InverseLerp(2.0f, 4.0f, 3.0f); }, 0.5f},
        {"inverse lerp clamps", [] { return Mathf::InverseLerp(2.0f, 4.0f, 9.0f); }, 1},
        {"inverse lerp of an empty range", [] { return Mathf::InverseLerp(3.0f, 3.0f, 3.0f); }, 0},
        {"approximately: relative", [] { return float(Mathf::Approximately(1e6f, 1e6f + 0.5f)); }, 1},
        {"approximately: apart", [] { return float(Mathf::Approximately(1.0f, 1.001f)); }, 0},
        {"approximately: tiny floor", [] { return float(Mathf::Approximately(0.0f, 1e-45f)); }, 1},
        {"repeat", [] { return Mathf::Repeat(7.5f, 3.0f); }, 1.5f},
        {"repeat of a negative", [] { return Mathf::Repeat(-1.0f, 3.0f); }, 2},
        {"ping-pong going", [] { return Mathf::PingPong(1.5f, 2.0f); }, 1.5f},
        {"ping-pong coming back", [] { return Mathf::PingPong(3.0f, 2.0f); }, 1},
        {"delta angle the short way", [] { return Mathf::DeltaAngle(350.0f, 10.0f); }, 20},
        {"delta angle backwards", [] { return Mathf::DeltaAngle(10.0f, 350.0f); }, -20},
        {"move towards stops at the target", [] { return Mathf::MoveTowards(1.0f, 2.0f, 5.0f); }, 2},
        {"move towards by the step", [] { return Mathf::MoveTowards(1.0f, 9.0f, 2.0f); }, 3},
        {"round half to even (down)", [] { return Mathf::RoundHalfEven(2.5f); }, 2},
        {"round half to even (up)", [] { return Mathf::RoundHalfEven(3.5f); }, 4},
        {"round half to even (negative)", [] { return float(Mathf::RoundToInt(-2.5f)); }, -2},
        {"smooth damp arrives", [&] { return smoothDampAfter(600, &overshoot); }, 10},
        {"smooth damp never overshoots", [&] { return overshoot; }, 0},
    };
    for (auto& c : cases) EXPECT_NEAR(c.value(), c.expected, 1e-4f) << c.name;
}
