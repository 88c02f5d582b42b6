/*
 * Paints shapes into a pixel buffer and hands out finished sprites by path. Each shape describes
 * itself as a signed distance, which Shade turns into edge coverage and Blend lays over the
 * earlier pixels, so the order of calls decides what is on top. ToSprite wraps the result in a new
 * texture. SpriteLibrary keeps a painter for each path, runs it on the first Get and returns the
 * same sprite afterwards.
 */
#include "minigames/common/sprite_library.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/runtime/engine_reset.h"

namespace Tablewise::Minigames {

using Engine::Color;
using Engine::Vector2;

// Sizes below 1 become 1, so the buffer is never empty. The pixel count uses the clamped members,
// which must therefore be declared before _pixels.
SpriteCanvas::SpriteCanvas(int width, int height, Color background)
    : _width(std::max(width, 1)),
      _height(std::max(height, 1)),
      _pixels(static_cast<std::size_t>(_width * _height), background) {}

// Lays a colour over the pixel with alpha that is not premultiplied, hence the division by the
// resulting alpha. Half-opaque white over opaque black gives 0.5 grey at alpha 1; over a fully
// clear pixel it stays white at alpha 0.5. The position is not checked, so x and y must lie on the
// canvas.
void SpriteCanvas::Blend(int x, int y, Color color, float coverage) {
    float a = color.a * std::clamp(coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    Color& d = _pixels[static_cast<std::size_t>(y * _width + x)];
    float out = a + d.a * (1 - a);
    if (out <= 0) return;
    d.r = (color.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (color.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (color.b * a + d.b * d.a * (1 - a)) / out;
    d.a = out;
}

// The distance is in pixels, negative inside the shape, and measured at pixel centres. Coverage is
// full at -0.5, half at 0 and none at 0.5, which gives a smooth edge one pixel wide.
void SpriteCanvas::Shade(const std::function<float(Vector2)>& distance, Color color) {
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x) {
            float d = distance({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            Blend(x, y, color, 0.5f - d);
        }
}

SpriteCanvas& SpriteCanvas::Circle(Vector2 centre, float radius, Color color) {
    Shade([&](Vector2 p) { return glm::length(p - centre) - radius; }, color);
    return *this;
}

// The band is centred on the radius: radius 10 with thickness 4 covers 8 to 12.
SpriteCanvas& SpriteCanvas::Ring(Vector2 centre, float radius, float thickness, Color color) {
    Shade([&](Vector2 p) { return std::abs(glm::length(p - centre) - radius) - thickness * 0.5f; }, color);
    return *this;
}

SpriteCanvas& SpriteCanvas::RoundedRect(Vector2 min, Vector2 max, float radius, Color color) {
    Vector2 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    // The radius cannot exceed half the shorter side: a 20 by 10 box asked for 8 gets 5.
    float r = std::min({radius, half.x, half.y});
    Shade(
        [&](Vector2 p) {
            // q is measured from the box shrunk by r. Outside it the length rounds the corners;
            // inside, the larger negative component gives the depth.
            Vector2 q = glm::abs(p - centre) - (half - Vector2(r));
            return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
        },
        color);
    return *this;
}

SpriteCanvas& SpriteCanvas::Line(Vector2 from, Vector2 to, float thickness, Color color) {
    Shade(
        [&](Vector2 p) {
            Vector2 d = to - from;
            // Clamping t to the segment gives round ends. Equal end points would divide by zero,
            // so t stays 0 and a dot is drawn.
            float t =
                glm::dot(d, d) > 0 ? std::clamp(glm::dot(p - from, d) / glm::dot(d, d), 0.0f, 1.0f) : 0.0f;
            return glm::length(p - (from + d * t)) - thickness * 0.5f;
        },
        color);
    return *this;
}

SpriteCanvas& SpriteCanvas::Polygon(const std::vector<Vector2>& points, Color color) {
    if (points.size() < 3) return *this;
    Shade(
        [&](Vector2 p) {
            bool inside = false;
            float nearest = 1e9f;
            for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                Vector2 a = points[i], b = points[j];
                // Counts the edges crossed to the right of p; an odd number means inside. The
                // first test rules out level edges, so the division is never by zero.
                if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                    inside = !inside;
                Vector2 d = b - a;
                float t =
                    glm::dot(d, d) > 0 ? std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f) : 0.0f;
                nearest = std::min(nearest, glm::length(p - (a + d * t)));
            }
            return inside ? -nearest : nearest;
        },
        color);
    return *this;
}

SpriteCanvas& SpriteCanvas::Pie(Vector2 centre, float radius, float startDegrees, float sweepDegrees,
                                Color color) {
    constexpr float Pi = 3.14159265f;
    std::vector<Vector2> points{centre};
    // One step per 6 degrees, at least 2: a 90 degree sweep gets 15 steps and 16 arc points. A
    // negative sweep turns the other way.
    int steps = std::max(2, static_cast<int>(std::abs(sweepDegrees) / 6.0f));
    for (int i = 0; i <= steps; ++i) {
        float a =
            (startDegrees + sweepDegrees * static_cast<float>(i) / static_cast<float>(steps)) * Pi / 180.0f;
        points.push_back(centre + Vector2(std::cos(a), std::sin(a)) * radius);
    }
    return Polygon(points, color);
}

std::shared_ptr<Engine::Texture2D> SpriteCanvas::ToTexture() const {
    auto texture = Engine::Texture2D::Create(_width, _height);
    texture->SetPixels(_pixels);
    texture->Apply();
    return texture;
}

std::shared_ptr<Engine::Sprite> SpriteCanvas::ToSprite(float pixelsPerUnit, Vector2 pivot,
                                                       Engine::Vector4 border) const {
    return Engine::Sprite::Create(ToTexture(),
                                  Engine::Rect(0, 0, static_cast<float>(_width), static_cast<float>(_height)),
                                  pivot, pixelsPerUnit, border);
}

namespace {

struct Library {
    std::map<std::string, SpriteLibrary::Painter> painters;
    std::map<std::string, std::shared_ptr<Engine::Sprite>> painted;
};

// Kept for the whole run like the material store; a reset drops painters as well as sprites, so
// paths must be registered again.
Library& TheLibrary() {
    static Library* library = [] {
        Engine::AddResetHook([] { TheLibrary() = Library{}; });
        return new Library();
    }();
    return *library;
}

}  // namespace

void SpriteLibrary::Register(const std::string& path, Painter painter) {
    Library& library = TheLibrary();
    library.painters[path] = std::move(painter);
    // Forgets the old picture so the next Get runs the new painter; holders of the old sprite keep
    // it.
    library.painted.erase(path);
}

bool SpriteLibrary::Has(const std::string& path) {
    return TheLibrary().painters.count(path) > 0;
}

std::shared_ptr<Engine::Sprite> SpriteLibrary::Get(const std::string& path) {
    Library& library = TheLibrary();
    if (auto it = library.painted.find(path); it != library.painted.end()) return it->second;
    auto painter = library.painters.find(path);
    if (painter == library.painters.end()) {
        Engine::Log::Error("[SpriteLibrary] No sprite is painted at \"" + path + "\".");
        return nullptr;
    }
    auto sprite = painter->second();
    if (sprite) sprite->SetName(path);
    // A null result is stored too, so a painter that returns nothing is not run again until its
    // path is registered anew.
    library.painted[path] = sprite;
    return sprite;
}

}  // namespace Tablewise::Minigames
