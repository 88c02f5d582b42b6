#pragma once
// Sprites drawn in code, found by path like authored ones: a mode registers a painter per path and
// records name the path. Each sprite is painted once and kept until the engine is reset.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace Engine {
class Sprite;
class Texture2D;
}  // namespace Engine

namespace Tablewise::Minigames {

// An RGBA picture painted with soft-edged shapes (one pixel of anti-aliasing), row 0 at the bottom.
class SpriteCanvas {
public:
    SpriteCanvas(int width, int height, Engine::Color background = {0, 0, 0, 0});

    int Width() const { return _width; }
    int Height() const { return _height; }
    Engine::Color Pixel(int x, int y) const { return _pixels[static_cast<std::size_t>(y * _width + x)]; }

    // Centre and sizes in pixels; shapes are blended over what is there.
    SpriteCanvas& Circle(Engine::Vector2 centre, float radius, Engine::Color color);
    SpriteCanvas& Ring(Engine::Vector2 centre, float radius, float thickness, Engine::Color color);
    SpriteCanvas& RoundedRect(Engine::Vector2 min, Engine::Vector2 max, float radius, Engine::Color color);
    // A convex or concave polygon (even-odd fill), without anti-aliasing of its own beyond one pixel.
    SpriteCanvas& Polygon(const std::vector<Engine::Vector2>& points, Engine::Color color);
    // A thick segment with round ends.
    SpriteCanvas& Line(Engine::Vector2 from, Engine::Vector2 to, float thickness, Engine::Color color);
    // A pie slice from `startDegrees` counter-clockwise over `sweepDegrees`.
    SpriteCanvas& Pie(Engine::Vector2 centre, float radius, float startDegrees, float sweepDegrees,
                      Engine::Color color);

    std::shared_ptr<Engine::Texture2D> ToTexture() const;
    // At `pixelsPerUnit`; a border (left, bottom, right, top, pixels) makes it sliceable.
    std::shared_ptr<Engine::Sprite> ToSprite(float pixelsPerUnit = 100.0f,
                                             Engine::Vector2 pivot = {0.5f, 0.5f},
                                             Engine::Vector4 border = {0, 0, 0, 0}) const;

private:
    // Blends `color` with coverage from a signed distance (negative inside).
    void Shade(const std::function<float(Engine::Vector2)>& distance, Engine::Color color);
    void Blend(int x, int y, Engine::Color color, float coverage);

    int _width, _height;
    std::vector<Engine::Color> _pixels;
};

class SpriteLibrary {
public:
    using Painter = std::function<std::shared_ptr<Engine::Sprite>()>;
    // A second painter for a path replaces the first (and its painted sprite).
    static void Register(const std::string& path, Painter painter);
    // The painted sprite, or null with an error when no painter has the path.
    static std::shared_ptr<Engine::Sprite> Get(const std::string& path);
    static bool Has(const std::string& path);
};

}  // namespace Tablewise::Minigames
