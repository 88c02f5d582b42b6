#pragma once
// The style records of the text component: colours, gradients, shadows, outlines, presets, inline
// images and emoji boxes. They are shared by reference between the configuration asset, the presets
// and the character records.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gradient.h"

namespace Engine {
class Font;
class Material;
class Sprite;
class Texture2D;
}  // namespace Engine

namespace Vorlane::UI {

// Numbered row by row.
enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

struct ColorData {
    std::string Name = "Color";
    Engine::Color Color{1, 1, 1, 1};
};

struct MaterialData {
    MaterialData(std::shared_ptr<Engine::Font> font, std::shared_ptr<Engine::Material> material)
        : Font(std::move(font)), Material(std::move(material)) {}
    std::shared_ptr<Engine::Font> Font;
    std::shared_ptr<Engine::Material> Material;
};

struct GradientData {
    enum class GradientDirection : int { Horizontal = 0, Vertical = 1 };

    std::string Name = "NewGradient";
    Engine::Gradient Gradient;
    GradientDirection Direction = GradientDirection::Horizontal;
    bool SmoothGradient = true;
    float GradientSpread = 0.1f;
    float ScrollSpeed = 0;
    bool Animated = false;
    float AnimationSpeed = 1;
};

struct ShadowData {
    Engine::Color Color{0, 0, 0, 1};
    Engine::Vector2 Offset{0.04f, -0.04f};
};

struct OutlineData {
    Engine::Color Color{0, 0, 0, 1};
    float Offset = 0.025f;
    Engine::Vector3 Position{0, 0, 0.02f};
};

struct TextPreset {
    std::string Name = "Text preset";
    float Scale = 1;
    bool IsGradient = false;
    std::shared_ptr<UI::GradientData> GradientData;
    Engine::Color Color{1, 1, 1, 1};
    bool IsShadow = false;
    std::shared_ptr<ShadowData> Shadow;
    bool IsOutline = false;
    std::shared_ptr<OutlineData> Outline;
};

// The box every emoji image of a text gets.
struct EmojisData {
    Engine::Vector2 Size{1, 1};
    Engine::Vector3 Offset{0, 0, 0};
};

// An inline image: a named image of the asset ("<q=" tag) or a rendered emoji.
struct QuadData {
    std::shared_ptr<Engine::Sprite> Sprite;
    bool IsColored = false;
    Engine::Vector2 Size{1, 1};
    Engine::Vector3 Offset{0, 0, 0};
    std::string Name = "Quad";
    float Advance = 0;

    QuadData() = default;
    // An emoji image: the box from the emoji data, a sprite over the whole texture, no name.
    QuadData(const EmojisData& emojiData, std::shared_ptr<Engine::Texture2D> texture);
    // An image over a whole texture, lowered by an eighth of its width.
    explicit QuadData(std::shared_ptr<Engine::Texture2D> texture);

    std::shared_ptr<Engine::Texture2D> Texture() const;
    std::vector<Engine::Vector2> Uv() const;
    std::vector<Engine::Vector2> Vertexes() const;
    std::vector<std::uint16_t> Tris() const;
    float Width() const { return Size.x + Advance + Offset.x; }
    Engine::Vector3 TopLeftVert() const { return Engine::Vector3(0, Size.y, 0) + Offset; }
    Engine::Vector3 TopRightVert() const { return Engine::Vector3(Size.x, Size.y, 0) + Offset; }
    Engine::Vector3 BottomLeftVert() const { return Offset; }
    Engine::Vector3 BottomRightVert() const { return Engine::Vector3(Size.x, 0, 0) + Offset; }

    static constexpr float PixelsPerUnit = 50.0f;
};

// The shared configuration asset, loaded on first use from "Text/TextData".
class TextData {
public:
    static constexpr const char* ResourcePath = "Text/TextData";

    // Loaded on first use; an empty one when the asset is missing.
    static TextData& Instance();
    // Replaces the process-wide instance (tests and tools).
    static void SetInstance(std::shared_ptr<TextData> data);

    std::vector<std::shared_ptr<Engine::Font>> Fonts;
    std::vector<std::shared_ptr<MaterialData>> Materials;
    std::vector<std::shared_ptr<ColorData>> Colors;
    std::vector<std::shared_ptr<GradientData>> Gradients;
    std::vector<std::shared_ptr<QuadData>> Quads;
    std::vector<std::shared_ptr<TextPreset>> Presets;

    // The asset's materials for a font, those that are set, in order.
    std::vector<std::shared_ptr<Engine::Material>> MaterialsOf(const Engine::Font* font) const;
};

}  // namespace Vorlane::UI
