/*
 * Turns marked-up text into placed characters and from those into a mesh, sizes and link hits.
 * Parse resolves the markup into one Run per shown character; LayoutIn asks the font for glyphs,
 * breaks lines and places cells and quads. Drawing, hit testing and measuring all go through
 * LayoutIn, so they agree on where a character is. Nothing is cached: each call parses and lays
 * out again from the current settings, and no refresh is needed after a setter.
 */
#include "engine/render/label.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render/freetype_font.h"
#include "engine/render/texture.h"

namespace Engine {

// One shown character with the markup around it already resolved, so that layout needs no
// knowledge of tags.
struct Label::Run {
    char32_t c = 0;
    bool bold = false;
    bool italic = false;
    bool hasColor = false;
    Engine::Color color;
    // Canvas units; LayoutIn converts it to font pixels.
    int size = 0;
    std::string link;
};

namespace {
// Strips one pair of matching quotes, so "id" and id name the same link. Unmatched quotes stay,
// and the length test keeps a lone quote from counting as both ends.
std::string Trimmed(const std::u32string& s) {
    std::string v = Utf32ToUtf8(s);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Accepts a listed name in lower case, or # with six or eight hex digits in either case. out is
// written only on success.
bool ParseColor(const std::string& v, Engine::Color& out) {
    static const std::map<std::string, Engine::Color> names = {
        {"red", Engine::Color::Red()},     {"green", Engine::Color::Green()},
        {"blue", Engine::Color::Blue()},   {"white", Engine::Color::White()},
        {"black", Engine::Color::Black()}, {"yellow", Engine::Color::Yellow()}};
    if (auto it = names.find(v); it != names.end()) {
        out = it->second;
        return true;
    }
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    // Alpha starts at 255, so the six-digit form is opaque.
    unsigned bytes[4] = {0, 0, 0, 255};
    // Each step reads two digits: #FF8000 gives 15 * 16 + 15 = 255 at i = 1, 8 * 16 + 0 = 128 at i
    // = 3 and 0 at i = 5, stored at indices 0, 1 and 2.
    for (size_t i = 1; i < v.size(); i += 2) {
        unsigned byte = 0;
        for (size_t k = 0; k < 2; ++k) {
            char ch = v[i + k];
            unsigned d;
            if (ch >= '0' && ch <= '9')
                d = static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f')
                d = static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F')
                d = static_cast<unsigned>(ch - 'A' + 10);
            else
                return false;
            byte = byte * 16 + d;
        }
        bytes[(i - 1) / 2] = byte;
    }
    out = Engine::Color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
    return true;
}

// Treats the style as bits, 1 for bold and 2 for italic, and relies on the enum being numbered
// that way. Markup can add to the label's own style but not take from it.
Engine::FontStyle Combine(Engine::FontStyle base, bool bold, bool italic) {
    int s = static_cast<int>(base) | (bold ? 1 : 0) | (italic ? 2 : 0);
    return static_cast<Engine::FontStyle>(s);
}
}  // namespace

Label::Label() : _font(FreeTypeFont::Default()) {}

// Walks the code points and keeps the open tags as state: counters for bold and italic, stacks for
// colour, size and link, so that closing an inner tag brings back the outer value.
std::vector<Label::Run> Label::Parse() const {
    std::u32string text = Utf8ToUtf32(_text);
    std::vector<Run> out;
    int bold = 0, italic = 0;
    std::vector<Engine::Color> colors;
    std::vector<int> sizes;
    std::vector<std::string> links;
    for (size_t i = 0; i < text.size(); ++i) {
        if (_richText && text[i] == U'<') {
            size_t close = text.find(U'>', i);
            // A '<' with no '>' after it falls through and is shown as text.
            if (close != std::u32string::npos) {
                std::u32string tag = text.substr(i + 1, close - i - 1);
                std::u32string name = tag.substr(0, tag.find(U'='));
                std::string value =
                    tag.find(U'=') == std::u32string::npos ? "" : Trimmed(tag.substr(tag.find(U'=') + 1));
                // Closing tags count as known even when nothing is open; they are swallowed, and
                // the guards keep the counters at 0 and the stacks from being popped empty.
                bool known = true;
                if (tag == U"b")
                    ++bold;
                else if (tag == U"/b")
                    bold = std::max(0, bold - 1);
                else if (tag == U"i")
                    ++italic;
                else if (tag == U"/i")
                    italic = std::max(0, italic - 1);
                else if (tag == U"/color") {
                    if (!colors.empty()) colors.pop_back();
                } else if (tag == U"/size") {
                    if (!sizes.empty()) sizes.pop_back();
                } else if (tag == U"/link") {
                    if (!links.empty()) links.pop_back();
                } else if (name == U"color") {
                    Engine::Color c;
                    known = ParseColor(value, c);
                    if (known) colors.push_back(c);
                } else if (name == U"size") {
                    char* end = nullptr;
                    double n = std::strtod(value.c_str(), &end);
                    // The whole value must be a positive number: "12.6" is taken and rounds to 13,
                    // "12px" is refused and the tag is shown.
                    known = !value.empty() && end && *end == '\0' && n > 0;
                    if (known) sizes.push_back(static_cast<int>(std::lround(n)));
                } else if (name == U"link") {
                    known = !value.empty();
                    if (known) links.push_back(value);
                } else {
                    known = false;
                }
                if (known) {
                    // Jumps to the '>', and the loop's own step moves past it. For an unknown tag
                    // only the '<' is emitted and the scan goes on behind it, so in "<a <b>" the
                    // inner <b> is still found.
                    i = close;
                    continue;
                }
            }
        }
        Run r;
        r.c = text[i];
        r.bold = bold > 0;
        r.italic = italic > 0;
        r.hasColor = !colors.empty();
        if (r.hasColor) r.color = colors.back();
        r.size = sizes.empty() ? _fontSize : sizes.back();
        if (!links.empty()) r.link = links.back();
        out.push_back(std::move(r));
    }
    return out;
}

// Built from the same runs as the layout, so unknown tags and line feeds stay in.
std::string Label::PlainText() const {
    std::u32string out;
    for (auto& r : Parse()) out.push_back(r.c);
    return Utf32ToUtf8(out);
}

// Measures every run, splits them into lines, then places the lines. width only decides the
// breaks, and 0 or less means none; alignment uses the label's own rectangle.
std::vector<LabelCharacter> Label::LayoutIn(float width, bool wrap) const {
    std::vector<LabelCharacter> out;
    if (!_font) return out;
    const std::vector<Run> runs = Parse();
    Engine::Canvas* canvas = GetCanvas();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // Glyphs are requested in screen pixels and brought back to canvas units: at scale 2 a size of
    // 16 asks for 32 pixels, and an advance of 18 pixels becomes 9 units.
    const float unit = 1.0f / scale;
    auto pixelSize = [&](int size) {
        // A font that is not dynamic has one size, so the requested size and the scale do not
        // change the pixel size used.
        return _font->Dynamic() ? std::max(1, static_cast<int>(std::lround(size * scale)))
                                : _font->FontSize();
    };
    // Every character of one size and style in one request, so that their records share an atlas.
    std::map<std::pair<int, int>, std::u32string> groups;
    for (auto& r : runs)
        if (r.c != U'\n')
            groups[{pixelSize(r.size), static_cast<int>(Combine(_style, r.bold, r.italic))}].push_back(r.c);
    // All requests go out before the first GetCharacterInfo below, which asks with the same size
    // and style.
    for (auto& [key, chars] : groups)
        _font->RequestCharacters(chars, key.first, static_cast<Engine::FontStyle>(key.second));

    // At least 1, because the line metrics below are divided by it.
    const float fontSize = static_cast<float>(std::max(1, _font->FontSize()));
    out.resize(runs.size());
    std::vector<float> advance(runs.size(), 0.0f), lineHeight(runs.size()), ascent(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        LabelCharacter& c = out[i];
        c.character = r.c;
        c.link = r.link;
        // A colour tag replaces the label's colour but is multiplied by its alpha, so fading the
        // label fades tagged text too: 0.5 and 0.5 give 0.25.
        c.color = r.hasColor ? Engine::Color(r.color.r, r.color.g, r.color.b, r.color.a * GetColor().a)
                             : GetColor();
        const int px = pixelSize(r.size);
        c.hasGlyph =
            r.c != U'\n' && _font->GetCharacterInfo(r.c, c.glyph, px, Combine(_style, r.bold, r.italic));
        advance[i] = c.hasGlyph ? c.glyph.advance * unit : 0.0f;
        // The font's metrics belong to its own FontSize and are scaled to px. Line spacing
        // stretches the height but not the ascent, so added space falls below the baseline.
        lineHeight[i] = _font->LineHeight() * px / fontSize * unit * _lineSpacing;
        ascent[i] = _font->Ascent() * px / fontSize * unit;
    }

    // Lines: at line feeds, and when wrapping at the last space that keeps the line inside the width.
    std::vector<std::vector<size_t>> lines(1);
    float x = 0;
    // Position of the latest space within the current line, not an index into runs; -1 means there
    // is nowhere to break.
    int lastSpace = -1;
    for (size_t i = 0; i < runs.size(); ++i) {
        const char32_t ch = runs[i].c;
        if (ch == U'\n') {
            lines.back().push_back(i);
            lines.emplace_back();
            x = 0;
            lastSpace = -1;
            continue;
        }
        // With advances of 2 and a width of 10, "aaa bbb" breaks at the second b: 10 + 2 exceeds
        // 10, so the first b moves down with it. Spaces may hang over the edge, and a word with no
        // space before it overflows. The small tolerance absorbs rounding.
        if (wrap && width > 0 && ch != U' ' && x + advance[i] > width + 1e-4f && lastSpace >= 0) {
            auto& line = lines.back();
            std::vector<size_t> rest(line.begin() + lastSpace + 1, line.end());
            line.resize(static_cast<size_t>(lastSpace) + 1);  // the space stays, without a cell
            // Line -1 marks the space as having no cell; the measuring and placing loops below
            // skip it.
            out[line.back()].line = -1;
            lines.push_back(rest);
            x = 0;
            for (size_t k : rest) x += advance[k];
            // The characters carried over came after the last space, so the new line holds none
            // yet.
            lastSpace = -1;
        }
        if (ch == U' ') lastSpace = static_cast<int>(lines.back().size());
        lines.back().push_back(i);
        x += advance[i];
    }

    const Engine::Rect rect = GetRectTransform() ? GetRectTransform()->GetRect() : Engine::Rect();
    const float baseLine = _font->LineHeight() * pixelSize(_fontSize) / fontSize * unit * _lineSpacing;
    const float baseAscent = _font->Ascent() * pixelSize(_fontSize) / fontSize * unit;
    std::vector<float> heights, ascents, widths;
    float total = 0;
    for (auto& line : lines) {
        float h = 0, a = 0, w = 0, trailing = 0;
        for (size_t k : line) {
            if (runs[k].c == U'\n' || out[k].line == -1) continue;
            h = std::max(h, lineHeight[k]);
            a = std::max(a, ascent[k]);
            w += advance[k];
            // Sums the spaces at the end of the line and returns to 0 at any other character.
            // Taking them off the width keeps them from shifting centred or right-aligned text.
            trailing = runs[k].c == U' ' ? trailing + advance[k] : 0;
        }
        // A line without measured characters, such as the middle one of "a\n\nb", still takes the
        // height of the label's base size.
        if (h == 0) {
            h = baseLine;
            a = baseAscent;
        }
        heights.push_back(h);
        ascents.push_back(a);
        widths.push_back(w - trailing);
        total += h;
    }
    // Relies on TextAlignment listing three columns per row: MiddleRight is 5, so row 1 and column
    // 2.
    const int row = static_cast<int>(_alignment) / 3, column = static_cast<int>(_alignment) % 3;
    // y grows upwards and top is the upper edge of the first line. For a rectangle from y -50 with
    // height 100 and 40 units of text it is 50, 20 or -10 for upper, middle and lower.
    float top = row == 0   ? rect.y + rect.height
                : row == 1 ? rect.y + rect.height * 0.5f + total * 0.5f
                           : rect.y + total;
    std::vector<LabelCharacter> laid;
    for (size_t l = 0; l < lines.size(); ++l) {
        const float baseline = top - ascents[l];
        float pen = column == 0   ? rect.x
                    : column == 1 ? rect.x + (rect.width - widths[l]) * 0.5f
                                  : rect.x + rect.width - widths[l];
        for (size_t k : lines[l]) {
            LabelCharacter c = out[k];
            // Skipped characters are left out of the result, so its indices do not match those of
            // runs.
            if (runs[k].c == U'\n' || c.line == -1) continue;
            c.line = static_cast<int>(l);
            // The cell starts below the baseline by the part of the height that is not ascent, so
            // its upper edge meets the line's top.
            c.cell = Engine::Rect(pen, baseline - (heights[l] - ascents[l]), advance[k], heights[l]);
            if (c.hasGlyph)
                c.quad = Engine::Rect(pen + c.glyph.minX * unit, baseline + c.glyph.minY * unit,
                                      c.glyph.glyphWidth * unit, c.glyph.glyphHeight * unit);
            pen += advance[k];
            laid.push_back(std::move(c));
        }
        top -= heights[l];
    }
    return laid;
}

// Without a rectangle the width is 0, which turns wrapping off.
std::vector<LabelCharacter> Label::Layout() const {
    const RectTransform* rt = GetRectTransform();
    return LayoutIn(rt ? rt->GetRect().width : 0.0f, _wrap);
}

// Counts up to the last line that has a laid-out character, so empty text gives 0.
int Label::LineCount() const {
    auto chars = Layout();
    int lines = 0;
    for (auto& c : chars) lines = std::max(lines, c.line + 1);
    return lines;
}

// Laid out without wrapping. Taking differences of cell edges cancels out the alignment offset.
Vector2 Label::PreferredSize() const {
    auto chars = LayoutIn(0, false);
    if (chars.empty()) return {0, 0};
    float lo = chars[0].cell.x, hi = lo, bottom = chars[0].cell.y,
          topY = chars[0].cell.y + chars[0].cell.height;
    for (auto& c : chars) {
        lo = std::min(lo, c.cell.x);
        // Spaces do not widen the result, so trailing ones are not counted; text of spaces alone
        // has width 0.
        if (c.character != U' ') hi = std::max(hi, c.cell.x + c.cell.width);
        bottom = std::min(bottom, c.cell.y);
        topY = std::max(topY, c.cell.y + c.cell.height);
    }
    return {hi - lo, topY - bottom};
}

std::string Label::LinkAt(Vector2 screen) const {
    const RectTransform* rt = GetRectTransform();
    if (!rt) return {};
    Vector2 p = rt->ScreenToLocal(screen);
    // A NaN from the conversion is treated as no hit.
    if (std::isnan(p.x)) return {};
    // Tests whole cells rather than glyph quads, so gaps inside and above letters count as part of
    // the link. On a shared edge the earlier character wins.
    for (auto& c : Layout())
        if (!c.link.empty() && p.x >= c.cell.x && p.x <= c.cell.x + c.cell.width && p.y >= c.cell.y &&
            p.y <= c.cell.y + c.cell.height)
            return c.link;
    return {};
}

// Collapses only neighbouring repeats: ids a, a, b, a along the text give a, b, a.
std::vector<std::string> Label::Links() const {
    std::vector<std::string> out;
    for (auto& r : Parse())
        if (!r.link.empty() && (out.empty() || out.back() != r.link)) out.push_back(r.link);
    return out;
}

// A label without links does not take the pointer.
bool Label::AcceptsPointer() const {
    return !Links().empty();
}

void Label::OnCanvasClick(const CanvasPointerEvent& e) {
    // A local copy, so a handler may change the text while it still uses the id.
    std::string id = LinkAt(e.position);
    if (!id.empty()) LinkClicked.Raise(id);
}

CanvasMesh Label::BuildMesh() const {
    CanvasMesh m;
    if (!_font) return m;
    m.texture = _font->Atlas();
    for (auto& c : Layout()) {
        // Characters without visible pixels, such as spaces, add no quad.
        if (!c.hasGlyph || c.glyph.glyphWidth <= 0 || c.glyph.glyphHeight <= 0) continue;
        // Index of this quad's first vertex, read before the insert. Corners run top left, top
        // right, bottom right, bottom left, and the uvs must keep that order; the second quad gets
        // triangles 4, 5, 6 and 4, 6, 7.
        auto n = static_cast<std::uint32_t>(m.vertices.size());
        const Engine::Rect& q = c.quad;
        m.vertices.insert(
            m.vertices.end(),
            {{q.x, q.y + q.height}, {q.x + q.width, q.y + q.height}, {q.x + q.width, q.y}, {q.x, q.y}});
        m.uvs.insert(m.uvs.end(),
                     {c.glyph.uvTopLeft, c.glyph.uvTopRight, c.glyph.uvBottomRight, c.glyph.uvBottomLeft});
        m.colors.insert(m.colors.end(), {c.color, c.color, c.color, c.color});
        m.triangles.insert(m.triangles.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
    }
    // Comes last because it has to convert every vertex added above from the label's own space.
    MapToScreen(m);
    return m;
}

}  // namespace Engine
