/*
 * Draws every value from the one generator kept in the RandomState that Context::Get returns, so
 * the same seed and the same order of calls repeat a sequence.
 */
#include "engine/core/random.h"

#include "engine/core/context.h"

namespace Engine {

namespace {
struct RandomState {
    std::mt19937_64 gen{0x7ab1e5eedULL};
};
std::mt19937_64& Gen() {
    return Context::Get<RandomState>().gen;
}
}  // namespace

std::mt19937_64& Random::Generator() {
    return Gen();
}
void Random::Seed(std::uint64_t seed) {
    Gen().seed(seed);
}
float Random::Value() {
    // Keeps the top 24 bits, which a float holds exactly; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(Gen()() >> 40) / static_cast<float>((1ULL << 24) - 1);
}
float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}
int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1: Range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<long long> d(min, static_cast<long long>(max) - 1);
    return static_cast<int>(d(Gen()));
}
Vector2 Random::InsideUnitCircle() {
    for (;;) {
        Vector2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        // Rejecting points outside keeps the spread even, but the number of draws varies.
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}
Vector3 Random::InsideUnitSphere() {
    for (;;) {
        Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}
Vector3 Random::OnUnitSphere() {
    for (;;) {
        Vector3 v = InsideUnitSphere();
        float len = glm::length(v);
        // Tiny vectors are redrawn, as their direction is imprecise and zero has none.
        if (len > 1e-4f) return v / len;
    }
}
Quaternion Random::Rotation() {
    return Quat::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

}  // namespace Engine
