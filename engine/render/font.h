#pragma once
// Fonts: characters are asked for at a pixel size and style and put into the font's atlas texture;
// their glyph records give the atlas corners and the pixel metrics relative to the pen. When the atlas
// has to be laid out anew (it grew, or dropped glyphs to make room) every glyph's texture coordinates
// change and Font::AtlasRebuilt is raised once for that font.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Engine {

class Texture2D;

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// One character at one pixel size and style. Pixel numbers are integers relative to the pen on the
// baseline, y up: the glyph's box spans minX..maxX and minY..maxY.
struct GlyphInfo {
    char32_t character = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    Vector2 uvTopLeft{0, 0};
    Vector2 uvTopRight{0, 0};
    Vector2 uvBottomRight{0, 0};
    Vector2 uvBottomLeft{0, 0};
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    int advance = 0;
    // maxX − minX and maxY − minY.
    int glyphWidth = 0;
    int glyphHeight = 0;
};

class Font : public Object {
public:
    const std::string& Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // A dynamic font rasterises glyphs on request at any pixel size; a fixed one has glyphs at its
    // font size only (the size argument is then ignored).
    virtual bool Dynamic() const = 0;
    // The pixel size the line height and ascent are given at.
    virtual int FontSize() const = 0;
    // Baseline to baseline, and baseline to the top of the tallest glyphs, in pixels at FontSize().
    virtual int LineHeight() const = 0;
    virtual int Ascent() const = 0;
    virtual bool HasCharacter(char32_t character) const = 0;

    // Puts the characters into the atlas at the size (0: the font size) and style. Characters the font
    // has no glyph for are skipped.
    virtual void RequestCharacters(std::u32string_view characters, int size = 0,
                                   FontStyle style = FontStyle::Normal) = 0;
    // The record of a character that is in the atlas at that size and style; false otherwise (never
    // asked for, dropped by a rebuild, or no glyph in the font).
    virtual bool GetCharacterInfo(char32_t character, GlyphInfo& info, int size = 0,
                                  FontStyle style = FontStyle::Normal) = 0;

    // The atlas: white, with each glyph's coverage in alpha.
    virtual std::shared_ptr<Texture2D> Atlas() const = 0;

    // Raised once per rebuild of any font's atlas, with that font.
    static inline Event<Font*> AtlasRebuilt;

protected:
    Font() = default;
    std::string _name;
};

// Text as code points (invalid UTF-8 bytes become U+FFFD).
std::u32string Utf8ToUtf32(std::string_view text);
std::string Utf32ToUtf8(std::u32string_view text);

}  // namespace Engine
