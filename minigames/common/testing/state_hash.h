#pragma once
// A hash of what a playthrough left behind: every object's name, active flag and quantised local
// pose, walked in hierarchy order, plus the mode's own numbers. Two runs of one script with one seed
// must give one hash.
#include <cstdint>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/scene_handle.h"

namespace Tablewise::Minigames::Testing {

class StateHash {
public:
    StateHash& Add(std::uint64_t value);
    StateHash& Add(std::string_view text);
    // Rounded to `quantum` first, so that float noise below it does not change the hash.
    StateHash& Add(float value, float quantum = 1e-3f);
    StateHash& Add(Engine::Vector3 value, float quantum = 1e-3f);
    // The object and everything under it.
    StateHash& Add(const Engine::GameObject* object);
    StateHash& Add(Engine::Scene scene);
    std::uint64_t Value() const { return _value; }

private:
    std::uint64_t _value = 14695981039346656037ull;
};

}  // namespace Tablewise::Minigames::Testing
