#pragma once
// The record of one character of a text's display text: its glyph, style records, size and position.
#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/render/font.h"
#include "ui/text/text_styles.h"

namespace Vorlane::UI {

class Text;

using FontStyle = Engine::FontStyle;
// What the font reports for one character at one pixel size and style; size 0 stands for no glyph.
using GlyphInfo = Engine::GlyphInfo;

// The colour, gradient, shadow and outline a tag gave a run of characters. The records of the run
// share one, so a record keeps one pointer instead of four.
struct TextInfoStyles {
    std::shared_ptr<UI::ColorData> ColorData;
    std::shared_ptr<UI::GradientData> GradientData;
    std::shared_ptr<UI::ShadowData> ShadowData;
    std::shared_ptr<UI::OutlineData> OutlineData;

    bool Empty() const { return !ColorData && !GradientData && !ShadowData && !OutlineData; }
};

struct TextInfo {
    // What every layout walk reads comes first, close together: a long text's records do not fit
    // the caches, and each walk then costs the memory lines it touches.
    GlyphInfo CharacterInfo;
    std::shared_ptr<UI::QuadData> QuadData;
    Engine::Vector3 Position{0, 0, 0};
    float FontSize = 1;
    std::optional<float> ScaledSize;
    int Quality = 0;
    // Null when no tag gave the character a colour, gradient, shadow or outline.
    std::shared_ptr<const TextInfoStyles> Styles;

    TextInfo() = default;
    // From a component: its style, scale and quality; everything else empty.
    TextInfo(FontStyle style, float scale, int quality) : FontSize(scale), Quality(quality) {
        CharacterInfo.style = style;
    }
    // A copy with another glyph and no image.
    TextInfo(const TextInfo& other, const GlyphInfo& glyph) : TextInfo(other) {
        CharacterInfo = glyph;
        QuadData.reset();
    }

    float Size() const { return ScaledSize ? *ScaledSize : FontSize; }
    void SetSize(float size) { ScaledSize = size; }
    bool HasGlyph() const { return CharacterInfo.size != 0; }

    const std::shared_ptr<UI::ColorData>& ColorData() const { return Styles ? Styles->ColorData : None<UI::ColorData>(); }
    const std::shared_ptr<UI::GradientData>& GradientData() const {
        return Styles ? Styles->GradientData : None<UI::GradientData>();
    }
    const std::shared_ptr<UI::ShadowData>& ShadowData() const {
        return Styles ? Styles->ShadowData : None<UI::ShadowData>();
    }
    const std::shared_ptr<UI::OutlineData>& OutlineData() const {
        return Styles ? Styles->OutlineData : None<UI::OutlineData>();
    }

    // Corners of the glyph around the pen position; all zero without a glyph.
    Engine::Vector3 TopLeftVert() const { return RelativePosition(CharacterInfo.minX, CharacterInfo.maxY); }
    Engine::Vector3 TopRightVert() const;
    Engine::Vector3 BottomRightVert() const { return RelativePosition(CharacterInfo.maxX, CharacterInfo.minY); }
    Engine::Vector3 BottomLeftVert() const { return RelativePosition(CharacterInfo.minX, CharacterInfo.minY); }

private:
    template <typename T>
    static const std::shared_ptr<T>& None() {
        static const std::shared_ptr<T> none;
        return none;
    }
    Engine::Vector3 RelativePosition(int x, int y) const;
};

}  // namespace Vorlane::UI
