/*
 * Imitates a font's glyph atlas by giving each requested character, size and style a numbered
 * cell; no glyph pixels are drawn here. RequestCharacters has to come before GetCharacterInfo,
 * which finds only glyphs that hold a cell. When a request does not fit, the cells are handed out
 * afresh and AtlasRebuilt is raised, so UVs read earlier may no longer match.
 */
#include "engine/render/fake_font.h"

#include <algorithm>

#include "engine/render/texture.h"

namespace Engine {

namespace {
// Cells per side of the atlas; it bounds the capacity and sets the UV step, so both follow a
// change here.
constexpr int kGrid = 16;
}

FakeFont::FakeFont(int fontSize, int lineHeight, int ascent, bool dynamic)
    : _fontSize(std::max(1, fontSize)),
      _lineHeight(lineHeight),
      _ascent(ascent),
      _dynamic(dynamic),
      _atlas(Texture2D::Create(256, 256, TextureFormat::Alpha8)) {
    _name = "FakeFont";
    _atlas->SetName("FakeFont Atlas");
    // Space lies below 0x21, so GlyphOf would refuse it without this entry.
    _glyphs[U' '] = FakeGlyph{0, 0, 0, 0, 4};
}

std::shared_ptr<FakeFont> FakeFont::Create(int fontSize, int lineHeight, int ascent, bool dynamic) {
    return std::make_shared<FakeFont>(fontSize, lineHeight, ascent, dynamic);
}

void FakeFont::SetGlyph(char32_t character, FakeGlyph glyph) {
    _glyphs[character] = glyph;
    // GlyphOf checks the removed list first, so the new glyph would stay hidden if the character
    // were left there.
    _removed.erase(std::remove(_removed.begin(), _removed.end(), character), _removed.end());
}

void FakeFont::RemoveGlyph(char32_t character) {
    _glyphs.erase(character);
    // Erasing alone would let the character fall back to the default glyph.
    _removed.push_back(character);
}

void FakeFont::SetCapacity(int glyphs) {
    _capacity = std::clamp(glyphs, 1, kGrid * kGrid);
}

bool FakeFont::GlyphOf(char32_t character, FakeGlyph& glyph) const {
    if (std::find(_removed.begin(), _removed.end(), character) != _removed.end()) return false;
    auto it = _glyphs.find(character);
    if (it != _glyphs.end()) {
        glyph = it->second;
        return true;
    }
    if (character < 0x21 || character == 0x7F) return false;
    glyph = _defaultGlyph;
    return true;
}

bool FakeFont::HasCharacter(char32_t character) const {
    FakeGlyph g;
    return GlyphOf(character, g);
}

int FakeFont::SizeFor(int size) const {
    return (!_dynamic || size <= 0) ? _fontSize : size;
}

void FakeFont::RequestCharacters(std::u32string_view characters, int size, FontStyle style) {
    ++_requests;
    const int px = SizeFor(size);
    std::vector<Key> wanted;
    for (char32_t c : characters) {
        if (!HasCharacter(c)) continue;
        Key key{c, px, static_cast<int>(style)};
        // Repeats are dropped so that each glyph counts once against the capacity: "aab" wants two
        // cells.
        if (std::find(wanted.begin(), wanted.end(), key) == wanted.end()) wanted.push_back(key);
    }
    int missing = 0;
    for (auto& k : wanted)
        if (!_slots.count(k)) ++missing;
    if (missing == 0) return;
    if (static_cast<int>(_slots.size()) + missing <= _capacity) {
        for (auto& k : wanted)
            if (!_slots.count(k)) {
                // Cells are only given up all together, so the current count is the next free
                // number.
                int slot = static_cast<int>(_slots.size());
                _slots[k] = slot;
            }
        return;
    }
    // Out of room: start over with this request's glyphs (as many as fit).
    _slots.clear();
    // With capacity 4 and three cells held, a request for one held and two new glyphs needs 5, so
    // only those three get cells, numbered from 0. The other two must be requested again.
    for (auto& k : wanted) {
        if (static_cast<int>(_slots.size()) >= _capacity) break;
        int slot = static_cast<int>(_slots.size());
        _slots[k] = slot;
    }
    ++_rebuilds;
    // Raised once the new cells are settled, so a listener can read valid positions.
    AtlasRebuilt.Raise(this);
}

bool FakeFont::GetCharacterInfo(char32_t character, GlyphInfo& info, int size, FontStyle style) {
    const int px = SizeFor(size);
    auto it = _slots.find(Key{character, px, static_cast<int>(style)});
    FakeGlyph g;
    if (it == _slots.end() || !GlyphOf(character, g)) return false;
    // Multiplies before the integer division, which drops the fraction: 5 at size 24 in a size 16
    // font gives 120 / 16 = 7.
    auto scale = [&](int v) { return v * px / _fontSize; };
    info = GlyphInfo{};
    info.character = character;
    info.size = px;
    info.style = style;
    info.minX = scale(g.minX);
    info.maxX = scale(g.maxX);
    info.minY = scale(g.minY);
    info.maxY = scale(g.maxY);
    info.advance = scale(g.advance);
    info.glyphWidth = info.maxX - info.minX;
    info.glyphHeight = info.maxY - info.minY;
    const float cell = 1.0f / kGrid;
    // Cells fill rows from the bottom left: number 18 is column 2, row 1, so u = 0.125 and v =
    // 0.0625.
    const float u = static_cast<float>(it->second % kGrid) * cell;
    const float v = static_cast<float>(it->second / kGrid) * cell;
    info.uvBottomLeft = {u, v};
    info.uvBottomRight = {u + cell, v};
    info.uvTopRight = {u + cell, v + cell};
    info.uvTopLeft = {u, v + cell};
    return true;
}

}  // namespace Engine
