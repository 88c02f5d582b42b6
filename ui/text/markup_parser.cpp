/*
 * Rewrites marked-up text in one forward scan while a running record holds the style in force, and
 * stores that record for each character put out. A known tag changes the running record and
 * vanishes or leaves one replacement character; an emoji becomes a placeholder whose record
 * carries its image. The static helpers do the style arithmetic, colour look-up and number reading
 * for the tags. Records of the last parse are overwritten in place and the surplus is trimmed at
 * the end. Emoji images live in process-wide maps that a reset hook empties.
 */
#include "ui/text/markup_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/runtime/engine_reset.h"
#include "ui/text/emoji_helper.h"
#include "ui/text/utf16.h"

namespace Vorlane::UI {

namespace {

// Exact and case-sensitive: a tag in capitals matches nothing and stays in the text.
bool Is(std::u16string_view text, std::string_view ascii) {
    if (text.size() != ascii.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != static_cast<char16_t>(static_cast<unsigned char>(ascii[i]))) return false;
    return true;
}

bool HasStyle(FontStyle style, FontStyle part) {
    return style == part || style == FontStyle::BoldAndItalic;
}

// The records of a parse, written over those of the last one (the list is reused from rebuild to
// rebuild, so emptying it first would be one more walk over every record).
struct Records {
    std::vector<TextInfo>& info;
    std::size_t used = 0;
    // The index may be at most one past the last record, since a larger one would be appended in
    // the wrong place. Parse meets this because its output grows by one character at a time;
    // storing at the same index again replaces the record.
    void StoreAt(std::size_t i, const TextInfo& record) {
        if (i < info.size())
            info[i] = record;
        else
            info.push_back(record);
        used = std::max(used, i + 1);
    }
    // Drops what is left of the last parse.
    void Finish() { info.erase(info.begin() + static_cast<std::ptrdiff_t>(used), info.end()); }
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const bool kResetRegistered = [] {
    Engine::AddResetHook([] {
        MarkupParser::Emojis().clear();
        MarkupParser::QuadEmojis().clear();
    });
    return true;
}();

}  // namespace

// The map is never deleted, so it outlives all static destructors. Clearing it drops only the
// map's own share: records that hold a texture keep it alive.
std::map<std::u16string, std::shared_ptr<EmojiTexture>>& MarkupParser::Emojis() {
    static auto* map = new std::map<std::u16string, std::shared_ptr<EmojiTexture>>();
    return *map;
}

std::map<std::u16string, std::shared_ptr<QuadData>>& MarkupParser::QuadEmojis() {
    static auto* map = new std::map<std::u16string, std::shared_ptr<QuadData>>();
    return *map;
}

FontStyle MarkupParser::AddStyle(FontStyle style, FontStyle added, bool dynamicFont) {
    if (!dynamicFont) return FontStyle::Normal;
    if (style == FontStyle::Normal) return added;
    // These cases add nothing new. What is left is bold meeting italic, in either order, which
    // gives both.
    if (style == added || style == FontStyle::BoldAndItalic || added == FontStyle::Normal) return style;
    return FontStyle::BoldAndItalic;
}

FontStyle MarkupParser::SubtractStyle(FontStyle style, FontStyle removed, bool dynamicFont) {
    if (!dynamicFont) return FontStyle::Normal;
    if (style == FontStyle::BoldAndItalic) {
        if (removed == FontStyle::Bold) return FontStyle::Italic;
        if (removed == FontStyle::Italic) return FontStyle::Bold;
        return style;
    }
    // Taking away a style that is not there changes nothing: italic minus bold stays italic.
    if (style == removed) return FontStyle::Normal;
    return style;
}

bool MarkupParser::ValidHexcode(std::string_view text) {
    if (text.size() != 3 && text.size() != 4 && text.size() != 6 && text.size() != 8) return false;
    for (char c : text)
        if (HexDigit(c) < 0) return false;
    return true;
}

Engine::Color32 MarkupParser::HexToColor(std::string_view hex) {
    // Two digits make one byte: "1f" is 1 * 16 + 15 = 31. In the short forms one digit counts
    // twice, so "a" is 10 * 17 = 170, the same as "aa". Digits are not checked here; ValidHexcode
    // has to pass first.
    auto pair = [&](std::size_t at) { return static_cast<std::uint8_t>(HexDigit(hex[at]) * 16 + HexDigit(hex[at + 1])); };
    auto twice = [&](std::size_t at) { return static_cast<std::uint8_t>(HexDigit(hex[at]) * 17); };
    switch (hex.size()) {
        case 3: return {twice(0), twice(1), twice(2), 255};
        case 4: return {twice(0), twice(1), twice(2), twice(3)};
        case 6: return {pair(0), pair(2), pair(4), 255};
        case 8: return {pair(0), pair(2), pair(4), pair(6)};
        default: return {255, 255, 255, 255};
    }
}

// Copies the accepted characters into a plain number for from_chars and keeps the sign apart.
// "(1,250.5)" loses its parentheses and comma, is read as 1250.5 and comes back as -1250.5.
std::optional<float> MarkupParser::ParseNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = text.substr(1, text.size() - 2);
    }
    std::string digits;
    bool signSeen = false;
    bool pointSeen = false;
    bool exponentSeen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool first = digits.empty();
        const bool last = i + 1 == text.size();
        // One sign is taken, before the digits or as the very last character, so "12-" is -12. It
        // is not copied, because from_chars refuses a leading plus.
        if ((c == '+' || c == '-') && !signSeen && (first || last) && !exponentSeen) {
            signSeen = true;
            if (c == '-') negative = !negative;
        } else if (c == ',' && !pointSeen && !exponentSeen && !first) {
            // a group separator
        } else if (c == '.' && !pointSeen && !exponentSeen) {
            pointSeen = true;
            digits.push_back(c);
        } else if ((c == 'e' || c == 'E') && !exponentSeen && !first) {
            exponentSeen = true;
            digits.push_back(c);
            // The exponent's own sign is taken along here, since the sign branch turns down signs
            // once an exponent was seen.
            if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) digits.push_back(text[++i]);
        } else if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    float value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole string must be used up: for "1e" from_chars stops after the 1, which makes it no
    // number. A value beyond the range of float, such as "1e99", is refused too.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

// Asset colours are tried first, so one named "red" or "fff" hides the built-in name or the hex
// code. Hex codes come without a number sign; "#f00" ends at the fallback. Each call makes a new
// object, so the result can be changed without touching the asset.
std::shared_ptr<ColorData> MarkupParser::GetColor(const std::string& argument, const TextData& data,
                                                  Engine::Color fallback) {
    auto made = std::make_shared<ColorData>();
    for (const auto& named : data.Colors) {
        if (named && named->Name == argument) {
            // The alpha of an asset colour is not used; a named colour is opaque.
            made->Color = Engine::Color(named->Color.r, named->Color.g, named->Color.b, 1);
            return made;
        }
    }
    if (ValidHexcode(argument)) {
        made->Color = HexToColor(argument).ToColor();
        return made;
    }
    static const std::pair<const char*, Engine::Color> kNames[] = {
        {"red", {1, 0, 0, 1}},        {"green", {0, 1, 0, 1}},   {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},   {"yellow", {1, 0.92156863f, 0.015686275f, 1}},
        {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"clear", {0, 0, 0, 0}},
    };
    for (const auto& [name, color] : kNames) {
        if (argument == name) {
            made->Color = color;
            return made;
        }
    }
    made->Color = fallback;
    return made;
}

namespace {
// The next position of one character in a text that is only read forward: each search starts where
// the last one ended, so finding every "<"'s ">" costs one pass over the text.
class NextOf {
public:
    explicit NextOf(char16_t c) : _c(c) {}
    std::size_t From(std::u16string_view text, std::size_t from) {
        // An answer stays good until the reader passes it, and "none found" stays good for ever,
        // which is why `from` must not go backwards. In "a<b>c<i>" the first ">" at 3 answers
        // queries from 0 to 3; a query from 5 searches again and finds 7.
        if (!_searched || (_at != std::u16string_view::npos && _at < from)) {
            _at = text.find(_c, from);
            _searched = true;
        }
        return _at;
    }

private:
    char16_t _c;
    std::size_t _at = std::u16string_view::npos;
    bool _searched = false;
};

// A size times the component's scale, unless that is not a finite size.
void SetSize(TextInfo& r, float scale, float factor) {
    const float size = scale * factor;
    // A result that is infinite or not a number leaves the size in force as it was.
    if (std::isfinite(size)) r.FontSize = size;
}
}  // namespace

void MarkupParser::Parse(std::u16string text, const MarkupOptions& options, const TextData& data,
                         MarkupResult& out) {
    out.CountEmojis = 0;
    out.OnlyOneEmoji = false;
    out.AnyColor = false;
    out.AnyEffect = false;
    out.AnimateText = options.IsGradientColor && options.GradientData && options.GradientData->Animated;
    // Each character put out uses up at least one of the source, so the text cannot grow; the
    // extra place is for a tag at the very end.
    out.Info.reserve(text.size() + 1);
    Records info{out.Info};

    TextInfo r(options.Style, options.Scale, options.Quality);
    // The styles the tags read so far give; shared by the records until a tag changes them.
    TextInfoStyles styles;
    bool stylesChanged = false;
    // Makes a new immutable copy of the styles only after a tag changed them. In "<c=red>abc</c>"
    // the three letters share one copy, and text without style tags keeps a null pointer.
    auto store = [&](std::size_t i) {
        if (stylesChanged) {
            stylesChanged = false;
            r.Styles = styles.Empty() ? nullptr : std::make_shared<const TextInfoStyles>(styles);
        }
        info.StoreAt(i, r);
    };
    const Engine::Color ownColor = options.Color.ToColor();

    // The text is rewritten as it is scanned: what was examined goes to `parsed`, the rest is read
    // from `source` at `p`. A tag's or an emoji's replacement (one character) is examined next, before
    // the rest of the source; none of them can start a tag or an emoji.
    const std::u16string_view source(text);
    std::u16string parsed;
    parsed.reserve(text.size());
    std::size_t p = 0;
    char16_t pending = 0;
    bool hasPending = false;
    NextOf nextClose(u'>'), nextEq(u'=');

    while (hasPending || p < source.size()) {
        // The record for the next character to be put out. A tag stores there too, and the
        // character after it writes over that record.
        const std::size_t i = parsed.size();
        if (hasPending) {
            hasPending = false;
            parsed.push_back(pending);
            store(i);
            // The image belongs to the placeholder just stored; kept longer, it would pass to the
            // next character as well.
            r.QuadData.reset();
            continue;
        }
        if (options.AllowEmoji && EmojiHelper::IsEmoji(source, p)) {
            const std::u16string sequence = EmojiHelper::GetFirstEmoji(source, p);
            ++out.CountEmojis;
            auto& image = Emojis()[sequence];
            // The first parse to meet a sequence fixes the image's size; later ones share it
            // whatever their Quality.
            if (!image) image = std::make_shared<EmojiTexture>(sequence, options.Quality);
            // Moving on by at least one keeps the loop from standing still on an empty sequence.
            p += std::max<std::size_t>(sequence.size(), 1);
            // Holds when nothing was put out before the emoji and the source ends right after it.
            // A tag in front does no harm, as it leaves nothing in `parsed`; a tag behind makes it
            // false, and so does a second emoji.
            out.OnlyOneEmoji = out.CountEmojis == 1 && parsed.empty() && p >= source.size();
            r.QuadData = std::make_shared<UI::QuadData>(options.EmojiData, image->Texture());
            QuadEmojis().emplace(sequence, r.QuadData);
            store(i);
            pending = Placeholder;
            hasPending = true;
            continue;
        }
        if (options.RichText && source[p] == u'<') {
            const std::size_t close = nextClose.From(source, p);
            if (close != std::u16string_view::npos) {
                const std::size_t eqAt = nextEq.From(source, p);
                // An equals sign after the closing bracket belongs to the text, as in "<b>x=1".
                const bool hasEq = eqAt != std::u16string_view::npos && eqAt < close;
                // The name keeps its last mark: "<size=1.5>" gives "<size=" and the argument
                // "1.5", while "<b>" has no argument. So "<b=1>" does not match "<b>".
                const std::u16string_view name = source.substr(p, (hasEq ? eqAt : close) - p + 1);
                const std::string argument =
                    hasEq ? Utf16::ToUtf8(source.substr(eqAt + 1, close - eqAt - 1)) : std::string();
                bool known = true;
                char16_t replacement = 0;
                if (Is(name, "<b>")) {
                    r.CharacterInfo.style = AddStyle(r.CharacterInfo.style, FontStyle::Bold, options.DynamicFont);
                } else if (Is(name, "<i>")) {
                    r.CharacterInfo.style = AddStyle(r.CharacterInfo.style, FontStyle::Italic, options.DynamicFont);
                } else if (Is(name, "</b>")) {
                    // Bold that comes from the component itself cannot be closed by a tag.
                    if (!HasStyle(options.Style, FontStyle::Bold))
                        r.CharacterInfo.style =
                            SubtractStyle(r.CharacterInfo.style, FontStyle::Bold, options.DynamicFont);
                } else if (Is(name, "</i>")) {
                    if (!HasStyle(options.Style, FontStyle::Italic))
                        r.CharacterInfo.style =
                            SubtractStyle(r.CharacterInfo.style, FontStyle::Italic, options.DynamicFont);
                } else if (Is(name, "<br>")) {
                    replacement = u'\n';
                } else if (Is(name, "<size=") || Is(name, "<s=")) {
                    // With an unreadable number the tag still vanishes and the size stays. The
                    // number is a factor: 1.5 on a scale of 2 gives 3.
                    if (auto number = ParseNumber(argument)) SetSize(r, options.Scale, *number);
                } else if (Is(name, "</size>") || Is(name, "</s>")) {
                    // There is no stack of open tags. In "<size=2>a<size=3>b</size>c" the c goes
                    // back to the component's size, not to 2.
                    r.FontSize = options.Scale;
                } else if (Is(name, "<c=")) {
                    out.AnyColor = true;
                    stylesChanged = true;
                    styles.ColorData.reset();
                    styles.GradientData.reset();
                    for (const auto& gradient : data.Gradients) {
                        if (gradient && gradient->Name == argument) {
                            styles.GradientData = gradient;
                            if (gradient->Animated) out.AnimateText = true;
                            break;
                        }
                    }
                    // Gradients win over colours of the same name. A name found nowhere gives the
                    // component's own colour.
                    if (!styles.GradientData) styles.ColorData = GetColor(argument, data, ownColor);
                } else if (Is(name, "</c>")) {
                    stylesChanged = true;
                    styles.ColorData.reset();
                    styles.GradientData.reset();
                } else if (Is(name, "<p=") || Is(name, "<preset=")) {
                    // The first preset of that name is applied; an unknown name changes nothing,
                    // but the tag is still removed.
                    for (const auto& preset : data.Presets) {
                        if (!preset || preset->Name != argument) continue;
                        out.AnyColor = true;
                        stylesChanged = true;
                        out.AnyEffect = out.AnyEffect || preset->IsShadow || preset->IsOutline;
                        SetSize(r, options.Scale, preset->Scale);
                        if (preset->IsGradient) {
                            styles.GradientData = preset->GradientData;
                            if (preset->GradientData && preset->GradientData->Animated) out.AnimateText = true;
                        } else {
                            // A new object rather than a change to the old one: records already
                            // stored share that pointer and would change colour with it.
                            styles.ColorData = std::make_shared<UI::ColorData>();
                            styles.ColorData->Color = preset->Color;
                        }
                        if (preset->IsShadow) styles.ShadowData = preset->Shadow;
                        if (preset->IsOutline) styles.OutlineData = preset->Outline;
                        break;
                    }
                } else if (Is(name, "</p>") || Is(name, "</preset>")) {
                    // Closing a preset also clears a colour or size that another tag had set.
                    r.FontSize = options.Scale;
                    stylesChanged = true;
                    styles.ColorData.reset();
                    styles.GradientData.reset();
                    styles.ShadowData.reset();
                    styles.OutlineData.reset();
                } else if (Is(name, "<q=") || Is(name, "<quad=")) {
                    for (const auto& quad : data.Quads) {
                        if (quad && quad->Name == argument) {
                            // The record carries this image until its placeholder is stored. An
                            // unknown name leaves no replacement, so the tag just vanishes.
                            r.QuadData = quad;
                            replacement = Placeholder;
                            break;
                        }
                    }
                } else {
                    // The bracket is then copied as plain text and the scan goes on right behind
                    // it, so "<x>" stays readable.
                    known = false;
                }
                if (known) {
                    p = close + 1;
                    if (replacement) {
                        pending = replacement;
                        hasPending = true;
                    }
                    store(i);
                    continue;
                }
            }
        }
        parsed.push_back(source[p++]);
        store(i);
        r.QuadData.reset();
    }
    // After a parse of 100 records, one of 40 drops the last 60 here. Until then the list may
    // still hold old ones.
    info.Finish();
    out.Text = std::move(parsed);
}

}  // namespace Vorlane::UI
