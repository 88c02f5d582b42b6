#pragma once
// The few things the text component asks of the engine's fonts, in one place.
#include <functional>
#include <cstdint>
#include <memory>
#include <string_view>

#include "ui/text/text_info.h"

namespace Engine {
class Font;
}

namespace Vorlane::UI::TextFont {

bool IsDynamic(const Engine::Font& font);
int FontSize(const Engine::Font& font);
int LineHeight(const Engine::Font& font);
int Ascent(const Engine::Font& font);
// Puts characters into the font's atlas at a pixel size and style.
void Request(Engine::Font& font, std::u32string_view characters, int size, FontStyle style);
// The glyph record of a character already in the atlas; false when there is none.
bool GetGlyph(Engine::Font& font, char32_t character, int size, FontStyle style, GlyphInfo& glyph);
// Both of the above for one character.
bool RequestAndGetGlyph(Engine::Font& font, char32_t character, int size, FontStyle style, GlyphInfo& glyph);

// The atlas-rebuilt notification of every font; the token ends the subscription.
std::uint64_t SubscribeAtlasRebuilt(std::function<void(Engine::Font*)> handler);
void UnsubscribeAtlasRebuilt(std::uint64_t token);

}  // namespace Vorlane::UI::TextFont
