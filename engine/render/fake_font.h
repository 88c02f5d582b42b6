#pragma once
// A font for exact layout tests: every number is an integer chosen by the test. Glyph numbers are
// given at the font size and scale with the requested size by integer division (exact at multiples
// of the font size). The atlas is a grid of cells, one per glyph; asking for more glyphs than it holds
// rebuilds it with only the latest request's glyphs, as a real font that ran out of room does.
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/render/font.h"

namespace Engine {

struct FakeGlyph {
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    int advance = 0;
};

class FakeFont : public Font {
public:
    // By default every character from U+0021 on has the glyph {1, 7, 0, 8, advance 8}, the space has
    // {0, 0, 0, 0, advance 4}, and other control characters (the line feed among them) have none.
    explicit FakeFont(int fontSize = 10, int lineHeight = 12, int ascent = 8, bool dynamic = true);
    static std::shared_ptr<FakeFont> Create(int fontSize = 10, int lineHeight = 12, int ascent = 8,
                                            bool dynamic = true);

    void SetGlyph(char32_t character, FakeGlyph glyph);
    void RemoveGlyph(char32_t character);
    void SetDefaultGlyph(FakeGlyph glyph) { _defaultGlyph = glyph; }
    void SetMetrics(int lineHeight, int ascent) {
        _lineHeight = lineHeight;
        _ascent = ascent;
    }
    // Glyphs the atlas holds before a request rebuilds it (256 by default, a 16 by 16 grid).
    void SetCapacity(int glyphs);

    bool Dynamic() const override { return _dynamic; }
    int FontSize() const override { return _fontSize; }
    int LineHeight() const override { return _lineHeight; }
    int Ascent() const override { return _ascent; }
    bool HasCharacter(char32_t character) const override;
    void RequestCharacters(std::u32string_view characters, int size = 0,
                           FontStyle style = FontStyle::Normal) override;
    bool GetCharacterInfo(char32_t character, GlyphInfo& info, int size = 0,
                          FontStyle style = FontStyle::Normal) override;
    std::shared_ptr<Texture2D> Atlas() const override { return _atlas; }

    // What tests look at: requests made, glyphs held, rebuilds done.
    int RequestCount() const { return _requests; }
    int GlyphCount() const { return static_cast<int>(_slots.size()); }
    int RebuildCount() const { return _rebuilds; }

private:
    using Key = std::tuple<char32_t, int, int>;
    bool GlyphOf(char32_t character, FakeGlyph& glyph) const;
    int SizeFor(int size) const;
    int _fontSize, _lineHeight, _ascent;
    bool _dynamic;
    int _capacity = 256;
    FakeGlyph _defaultGlyph{1, 7, 0, 8, 8};
    std::map<char32_t, FakeGlyph> _glyphs;
    std::vector<char32_t> _removed;
    std::map<Key, int> _slots;  // glyph -> atlas cell
    std::shared_ptr<Texture2D> _atlas;
    int _requests = 0;
    int _rebuilds = 0;
};

}  // namespace Engine
