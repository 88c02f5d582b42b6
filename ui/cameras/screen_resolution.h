/*
 * A small value type that converts implicitly from and to the engine's vectors, so either can be
 * passed where the other is expected. Its size is fixed at construction, short of assigning a
 * whole new value, and equality and hash both rest on width and height, which lets it serve as a
 * key in hashed containers.
 */
#pragma once
// A screen size in whole pixels, written "{width}x{height}".
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/math.h"

namespace Vorlane {

class ScreenResolution {
public:
    constexpr ScreenResolution() = default;
    // Values are stored as given, with no check for zero or negative sizes.
    constexpr ScreenResolution(int width, int height) : _width(width), _height(height) {}
    // Each truncated toward zero.
    ScreenResolution(float width, float height)
        : _width(static_cast<int>(width)), _height(static_cast<int>(height)) {}
    ScreenResolution(Engine::Vector2 v) : ScreenResolution(v.x, v.y) {}
    // The z component is dropped.
    ScreenResolution(Engine::Vector3 v) : ScreenResolution(v.x, v.y) {}
    constexpr ScreenResolution(Engine::Vector2Int v) : _width(v.x), _height(v.y) {}
    constexpr ScreenResolution(Engine::Vector3Int v) : _width(v.x), _height(v.y) {}
    constexpr ScreenResolution(std::pair<int, int> p) : _width(p.first), _height(p.second) {}
    // Goes through the float constructor, so 1079.9 becomes 1079.
    ScreenResolution(std::pair<float, float> p) : ScreenResolution(p.first, p.second) {}

    constexpr int Width() const { return _width; }
    constexpr int Height() const { return _height; }

    void Deconstruct(int& width, int& height) const {
        width = _width;
        height = _height;
    }

    // A float holds whole numbers exactly up to 16777216, so ordinary screen sizes convert without
    // loss.
    operator Engine::Vector2() const { return {static_cast<float>(_width), static_cast<float>(_height)}; }
    operator Engine::Vector2Int() const { return {_width, _height}; }

    // Orientation counts: 1920x1080 and 1080x1920 differ.
    constexpr bool Equals(const ScreenResolution& other) const {
        return _width == other._width && _height == other._height;
    }
    friend constexpr bool operator==(const ScreenResolution& a, const ScreenResolution& b) {
        return a.Equals(b);
    }

    // (width * 397) ^ height in 32-bit wrap-around arithmetic.
    std::int32_t GetHashCode() const;
    std::string ToString() const;

    // "1920x1080". Empty text throws ArgumentNullException; anything but two integers around one "x"
    // throws FormatException.
    static ScreenResolution Parse(std::string_view text);

private:
    int _width = 0;
    int _height = 0;
};

inline std::string ToString(const ScreenResolution& r) {
    return r.ToString();
}

}  // namespace Vorlane

template <>
struct std::hash<Vorlane::ScreenResolution> {
    size_t operator()(const Vorlane::ScreenResolution& r) const noexcept {
        // Passing through an unsigned 32-bit value keeps a negative hash from being sign-extended:
        // -1 becomes 4294967295 where size_t has 64 bits.
        return static_cast<size_t>(static_cast<std::uint32_t>(r.GetHashCode()));
    }
};
