#pragma once
// The markup parse of the text component: turns the source text into the parsed text (tags removed,
// image placeholders in) and one record per character.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "ui/text/emoji_texture.h"
#include "ui/text/text_info.h"
#include "ui/text/text_styles.h"

namespace Vorlane::UI {

// What the parse needs of the component.
struct MarkupOptions {
    bool RichText = false;
    bool AllowEmoji = false;
    FontStyle Style = FontStyle::Normal;
    // Styles only combine on a dynamic font; on any other every style change gives Normal.
    bool DynamicFont = true;
    float Scale = 1;
    int Quality = 64;
    Engine::Color32 Color{255, 255, 255, 255};
    bool IsGradientColor = false;
    std::shared_ptr<UI::GradientData> GradientData;
    EmojisData EmojiData;
};

struct MarkupResult {
    std::u16string Text;
    // Record i belongs to character i; a tag at the very end leaves one more record.
    std::vector<TextInfo> Info;
    int CountEmojis = 0;
    bool OnlyOneEmoji = false;
    bool AnimateText = false;
    // Whether a tag gave some record a colour or gradient, or a shadow or outline; when not, every
    // record has the component's own and the colour and effect passes need not read them.
    bool AnyColor = false;
    bool AnyEffect = false;
};

class MarkupParser {
public:
    // The image placeholder, a grave accent.
    static constexpr char16_t Placeholder = u'`';

    static void Parse(std::u16string text, const MarkupOptions& options, const TextData& data, MarkupResult& out);
    static MarkupResult Parse(std::u16string text, const MarkupOptions& options, const TextData& data) {
        MarkupResult out;
        Parse(std::move(text), options, data, out);
        return out;
    }

    static FontStyle AddStyle(FontStyle style, FontStyle added, bool dynamicFont);
    static FontStyle SubtractStyle(FontStyle style, FontStyle removed, bool dynamicFont);

    // A named colour of the asset, a hex code, a built-in name, or else `fallback`.
    static std::shared_ptr<ColorData> GetColor(const std::string& argument, const TextData& data,
                                               Engine::Color fallback);
    // 3, 4, 6 or 8 hex digits, nothing else.
    static bool ValidHexcode(std::string_view text);
    static Engine::Color32 HexToColor(std::string_view hex);
    // A number as a size tag takes it: blanks, signs, parentheses, group separators and exponents allowed.
    static std::optional<float> ParseNumber(std::string_view text);

    // Emoji images by sequence, one per distinct sequence for the whole process.
    static std::map<std::u16string, std::shared_ptr<EmojiTexture>>& Emojis();
    // The first image record made for each sequence.
    static std::map<std::u16string, std::shared_ptr<QuadData>>& QuadEmojis();
};

}  // namespace Vorlane::UI
