#pragma once
// The engine's seedable random service; every random draw of the game goes through it.
#include <cstdint>
#include <random>

#include "engine/core/math.h"

namespace Engine {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // [0, 1] inclusive.
    static float Value();
    // Floats: [min, max] inclusive. Integers: [min, max) exclusive of max (min when max <= min).
    static float Range(float min, float max);
    static int Range(int min, int max);
    static Vector2 InsideUnitCircle();
    static Vector3 InsideUnitSphere();
    static Vector3 OnUnitSphere();
    static Quaternion Rotation();
    static std::mt19937_64& Generator();
};

}  // namespace Engine
