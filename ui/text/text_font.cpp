/*
 * Thin forwarding layer between the text component and Engine::Font. Metrics come back as plain
 * integers, which Text::RefreshMetrics divides by the font size.
 */
#include "ui/text/text_font.h"

#include "engine/render/font.h"

namespace Vorlane::UI::TextFont {

bool IsDynamic(const Engine::Font& font) { return font.Dynamic(); }
int FontSize(const Engine::Font& font) { return font.FontSize(); }
int LineHeight(const Engine::Font& font) { return font.LineHeight(); }
int Ascent(const Engine::Font& font) { return font.Ascent(); }

void Request(Engine::Font& font, std::u32string_view characters, int size, FontStyle style) {
    font.RequestCharacters(characters, size, style);
}

bool GetGlyph(Engine::Font& font, char32_t character, int size, FontStyle style, GlyphInfo& glyph) {
    return font.GetCharacterInfo(character, glyph, size, style);
}

bool RequestAndGetGlyph(Engine::Font& font, char32_t character, int size, FontStyle style, GlyphInfo& glyph) {
    // A string_view owns nothing, so the character needs storage that outlives the request.
    const char32_t one[1] = {character};
    font.RequestCharacters(std::u32string_view(one, 1), size, style);
    // Looks up with the same size and style as the request, since a glyph is found by all three.
    return font.GetCharacterInfo(character, glyph, size, style);
}

std::uint64_t SubscribeAtlasRebuilt(std::function<void(Engine::Font*)> handler) {
    return Engine::Font::AtlasRebuilt.Subscribe(std::move(handler));
}

void UnsubscribeAtlasRebuilt(std::uint64_t token) { Engine::Font::AtlasRebuilt.Unsubscribe(token); }

}  // namespace Vorlane::UI::TextFont
