#pragma once
// Protocol-buffer encoding of the engine's 2D and 3D vectors through their surrogate records
// (Vector2Surrogate {X = 1, Y = 2}, Vector3Surrogate {X = 1, Y = 2, Z = 3}, 32-bit floats). Zero values
// are written like any other, so every encoding of one type has the same length.
#include <cstdint>
#include <ostream>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/core/math.h"

namespace Tablewise {

struct Vector2Surrogate {
    float X = 0;
    float Y = 0;
    Vector2Surrogate() = default;
    Vector2Surrogate(Engine::Vector2 v) : X(v.x), Y(v.y) {}
    operator Engine::Vector2() const { return {X, Y}; }
};

struct Vector3Surrogate {
    float X = 0;
    float Y = 0;
    float Z = 0;
    Vector3Surrogate() = default;
    Vector3Surrogate(Engine::Vector3 v) : X(v.x), Y(v.y), Z(v.z) {}
    operator Engine::Vector3() const { return {X, Y, Z}; }
};

class ProtoFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ProtoSerializer {
public:
    static std::vector<std::uint8_t> Serialize(Engine::Vector2 value);
    static std::vector<std::uint8_t> Serialize(Engine::Vector3 value);
    template <class T>
    static std::ostream& Serialize(std::ostream& stream, const T& value) {
        auto bytes = Serialize(value);
        stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return stream;
    }

    // Throws ProtoFormatError on bytes that are not a message of T. Fields it does not know are skipped;
    // a missing field reads as zero.
    template <class T>
    static T Deserialize(std::span<const std::uint8_t> bytes);
};

template <>
Engine::Vector2 ProtoSerializer::Deserialize<Engine::Vector2>(std::span<const std::uint8_t> bytes);
template <>
Engine::Vector3 ProtoSerializer::Deserialize<Engine::Vector3>(std::span<const std::uint8_t> bytes);

}  // namespace Tablewise
