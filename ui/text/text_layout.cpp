// Layout and mesh of the text component: lines, word wrapping, shrink factor, pen positions, line
// alignment, vertices, UVs, colours and gradients.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/time.h"
#include "ui/text/text.h"
#include "ui/text/text_font.h"

namespace Vorlane::UI {

namespace {
constexpr int kMaxShrinkPasses = 16;

bool IsImage(const TextInfo& r) { return static_cast<bool>(r.QuadData); }
float Wrap(float x) { return x - std::floor(x); }

// The next line feed at or after `from`, or npos. Four characters at a time: the lines of a shrunk
// long text run to thousands of characters, and the height is measured at every shrink.
std::size_t FindFeed(std::u16string_view text, std::size_t from) {
    constexpr std::uint64_t low15 = 0x7FFF7FFF7FFF7FFFULL, feeds = 0x000A000A000A000AULL;
    std::size_t i = from;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t x;
        std::memcpy(&x, text.data() + i, 8);
        const std::uint64_t y = x ^ feeds;
        if (~(((y & low15) + low15) | y | low15)) break;  // some character of the four is a feed
    }
    for (; i < text.size(); ++i)
        if (text[i] == u'\n') return i;
    return std::u16string_view::npos;
}

int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower
}  // namespace

void Text::RefreshMetrics() const {
    const Engine::Font* font = _font.get();
    {
        _metrics = FontMetrics{};
        _metrics.font = font;
        if (font) {
            const int size = TextFont::FontSize(*font);
            _metrics.fontSize = size;
            _metrics.dynamic = TextFont::IsDynamic(*font);
            if (size != 0) {
                const float em = static_cast<float>(size);
                _metrics.lineHeight = static_cast<float>(TextFont::LineHeight(*font)) / em;
                _metrics.ascent = static_cast<float>(TextFont::Ascent(*font)) / em;
                _metrics.descent =
                    static_cast<float>(TextFont::LineHeight(*font) - TextFont::Ascent(*font)) / em;
            }
        }
    }
}

float Text::FontLineHeight() const { return Metrics().lineHeight; }
float Text::FontAscent() const { return Metrics().ascent; }
float Text::FontDescent() const { return Metrics().descent; }

void Text::RebuildTextInfo() {
    _shrinkPasses = 0;
    UpdateLines();
    if (_lineBreaking) LineBreaks();
    HorizontalScale();
    VerticalScale();
    RedefinePositionCharacters();
    ApplyOffsetDataToTextInfo();
    // The block's size only changes here; the mesh steps and callers read it many times. The
    // widest line was measured as the pen went (RedefinePositionCharacters).
    _textHeight = GetTextHeight(_hyphenedText, _factorSize);
}

void Text::UpdateLines(bool fromRecords) {
    _lines.clear();
    const int n = static_cast<int>(_hyphenedText.size());
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (_hyphenedText[i] == u'\n') {
            _lines.push_back({start, i});
            start = i + 1;
        }
    }
    if (start < n) _lines.push_back({start, n - 1});
    // One walk over the records: which are images, and the largest size of each line, used for every
    // baseline of the layout.
    const int records = static_cast<int>(_info.size());
    // The images do not change when the wrapping turns spaces into feeds.
    if (fromRecords) {
        _imageFlags.assign(_info.size(), 0);
        _imageCount = 0;
        if (_lineBreaking) _lineMeasures.resize(_info.size());
    }
    const bool keep = fromRecords && _lineBreaking;
    _lineMaxSize.clear();
    // In the same walk (the lines cover the text in order), the widest line before any shrinking:
    // the advances between feeds, a line's first character and the text's last measured to their
    // glyph's edge.
    float widest = 0;
    float width = 0;
    int next = 0;
    for (const LineRange& line : _lines) {
        float m = _scale;
        for (int i = line.first; i <= line.last && i < records; ++i) {
            const bool feed = _hyphenedText[i] == u'\n';
            const bool atStart = i == 0 || _hyphenedText[i - 1] == u'\n';
            if (!fromRecords) {
                const LineMeasure& lm = _lineMeasures[i];
                if (!_imageFlags[i] && _hyphenedText[i] != u' ') m = std::max(m, lm.fontSize);
                if (feed) {
                    widest = std::max(widest, width);
                    width = 0;
                } else if (i + 1 == n) {
                    width += Advance(_info[i], _characterSpacing, _info[i].CharacterInfo.size, true, atStart);
                } else {
                    width += atStart ? lm.startAdvance : lm.advance;
                }
                continue;
            }
            const TextInfo& r = _info[i];
            const bool image = IsImage(r);
            _imageFlags[i] = image ? 1 : 0;
            _imageCount += image;
            if (!image && _hyphenedText[i] != u' ') m = std::max(m, r.FontSize);
            if (keep) {
                const int size = r.CharacterInfo.size;
                _lineMeasures[i] = {r.FontSize, Advance(r, _characterSpacing, size, false, false),
                                    Advance(r, _characterSpacing, size, false, true),
                                    Advance(r, _characterSpacing, _quality, false, false)};
            }
            if (feed) {
                widest = std::max(widest, width);
                width = 0;
            } else if (keep && i + 1 != n) {  // the same advance, just measured
                width += atStart ? _lineMeasures[i].startAdvance : _lineMeasures[i].advance;
            } else {
                width += Advance(r, _characterSpacing, r.CharacterInfo.size, i + 1 == n, atStart);
            }
        }
        _lineMaxSize.push_back(m);
        next = std::max(next, line.last + 1);
    }
    _unscaledWidth = std::max(widest, width);
    for (int i = next; fromRecords && i < records; ++i) {  // records past the display text
        _imageFlags[i] = IsImage(_info[i]) ? 1 : 0;
        if (keep) _lineMeasures[i] = {_info[i].FontSize, 0, 0, Advance(_info[i], _characterSpacing, _quality, false, false)};
        _imageCount += _imageFlags[i];
    }
}

float Text::Advance(const TextInfo& record, float spacing, int pixelSize, bool last, bool atLineStart) const {
    const float s = record.Size();
    if (record.QuadData) return (record.QuadData->Size.x + record.QuadData->Advance + record.QuadData->Offset.x) * s;
    // No glyph: the character draws nothing and takes no room.
    if (!record.HasGlyph() || pixelSize <= 0) return 0;
    const GlyphInfo& g = record.CharacterInfo;
    const float p = static_cast<float>(pixelSize);
    const int half = (g.advance - g.glyphWidth) / 2;
    if (last) return (static_cast<float>(g.glyphWidth + half) + spacing) * s / p;
    if (atLineStart) return static_cast<float>(g.glyphWidth + half) * s / p;
    return (static_cast<float>(g.advance) + spacing) * s / p;
}

float Text::GetMaxFontSizeInLines(int line) const {
    if (line < 0 || line >= static_cast<int>(_lineMaxSize.size())) return _scale;
    return _lineMaxSize[line];
}

float Text::CalculateCharacterPosition(float baseline, int line, float factor) const {
    return baseline - factor * (FontDescent() * GetMaxFontSizeInLines(line) +
                                FontAscent() * GetMaxFontSizeInLines(line + 1) + (_lineSpacing - 1));
}

float Text::GetTextHeight(std::u16string_view text, float g) {
    if (!_font) return 0;
    if (text.empty()) {
        _maxTopPoint = _minBottomPoint = 0;
        return 0;
    }
    const float asc = FontAscent();
    const float desc = FontDescent();
    const float lh = FontLineHeight();
    float textTop = 0;
    float textBottom = 0;
    float imageTop = -std::numeric_limits<float>::infinity();
    float imageBottom = std::numeric_limits<float>::infinity();
    float y = 0;
    int k = 0;
    const std::size_t n = text.size();
    std::size_t start = 0;
    while (start < n) {
        std::size_t end = FindFeed(text, start);
        end = end == std::u16string_view::npos ? n : end + 1;  // the feed belongs to its line
        const float m = GetMaxFontSizeInLines(k);
        // Only the last character of a line can be a feed.
        const int chars = static_cast<int>(end - start) - (text[end - 1] == u'\n' ? 1 : 0);
        int images = 0;
        const std::size_t flagged = std::min(end, _imageFlags.size());
        if (_imageCount > 0)
            for (std::size_t i = start; i < flagged; ++i) images += _imageFlags[i];
        if (chars - 2 * images >= 1) {
            textTop = std::max(textTop, y + asc * g * m);
            textBottom = y - desc * g * m;
        }
        for (std::size_t i = start; images > 0 && i < flagged; ++i) {
            if (!_imageFlags[i]) continue;
            const TextInfo& r = _info[i];
            const float h = r.QuadData->Size.y;
            const float o = r.QuadData->Offset.y;
            const float s = r.FontSize;
            const float c = y + g * m * (lh / 2 - desc) - h * s * g / 2;
            imageTop = std::max(imageTop, c + (h + o) * s * g);
            imageBottom = std::min(imageBottom, c + o * s * g);
        }
        y = CalculateCharacterPosition(y, k, g);
        ++k;
        start = end;
    }
    _maxTopPoint = std::max(textTop, imageTop);
    _minBottomPoint = std::min(textBottom, imageBottom);
    return _maxTopPoint - _minBottomPoint;
}

void Text::LineBreaks() {
    const float bx = _boundary.x;
    const float by = _boundary.y;
    std::optional<float> widestBefore;  // of the text before breaking; needed only to shrink
    _factorSize = 1;
    std::u16string w = _hyphenedText;
    std::vector<std::size_t> breaks;  // where a space became a line feed
    bool haveWidths = false;
    float widest = 0;
    float h = 0;
    float s = 0;
    std::size_t i = 0;
    std::size_t lineStart = 0;
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // The last space of the line being measured, its first character excepted.
    std::size_t lastSpace = none;
    int passes = 0;
    auto finishLine = [&] {
        haveWidths = true;
        widest = std::max(widest, s);
        s = 0;
    };

    // The height of the working text after each finished line. Measuring the whole text each time
    // costs its length per line; without images, and while a line's top always lies below the one
    // before (the usual case), the height only needs the first and the last line that hold text,
    // with the baselines worked out as the lines are reached. Otherwise the whole text is measured;
    // both give the same numbers.
    const std::size_t n = w.size();
    std::vector<std::size_t> originalEnd;  // each line's feed, or the last character
    for (std::size_t k = 0; k < n; ++k)
        if (w[k] == u'\n' || k + 1 == n) originalEnd.push_back(k);
    const std::size_t originalLines = originalEnd.size();
    auto originalText = [&](std::size_t o) {
        const std::size_t first = o == 0 ? 0 : originalEnd[o - 1] + 1;
        return originalEnd[o] + (w[originalEnd[o]] == u'\n' ? 0 : 1) > first;
    };
    std::vector<std::size_t> nextText(originalLines + 1, none);  // first text line at or after o
    std::size_t lastText = none;
    for (std::size_t o = originalLines; o-- > 0;) {
        nextText[o] = originalText(o) ? o : nextText[o + 1];
        if (lastText == none && originalText(o)) lastText = o;
    }
    std::vector<float> tops, bottoms;  // a text line's top and bottom by its index in the working text
    bool fast = false;
    float passFactor = 1;
    float nextBaseline = 0;
    std::size_t line = 0;      // index of the line being measured in the working text
    std::size_t original = 0;  // the original line it lies in
    std::size_t firstDone = none, lastDone = none;  // text lines among the finished ones
    auto startPass = [&](float g) {
        line = original = 0;
        firstDone = lastDone = none;
        fast = _imageCount == 0;
        passFactor = g;
        nextBaseline = 0;
        tops.clear();
        bottoms.clear();
    };
    // Tops and bottoms up to line k, worked out as the lines are reached; a top that is not below the
    // one before sends the pass to the whole-text measure.
    auto reach = [&](std::size_t k) {
        const float asc = FontAscent();
        const float desc = FontDescent();
        while (fast && tops.size() <= k) {
            const std::size_t at = tops.size();
            const float m = GetMaxFontSizeInLines(static_cast<int>(at));
            const float y = nextBaseline;
            tops.push_back(y + asc * passFactor * m);
            bottoms.push_back(y - desc * passFactor * m);
            if (at > 0 && !(tops[at] < tops[at - 1])) fast = false;
            nextBaseline = CalculateCharacterPosition(y, static_cast<int>(at), passFactor);
        }
    };
    // The line [lineStart, end] has just been finished by a feed at `end` (an original one, or a
    // space made one when `broken`); lineStart is not moved yet.
    auto heightAfterLine = [&](std::size_t end, bool broken) {
        if (!fast) return GetTextHeight(w, _factorSize);
        if (end > lineStart) {
            if (firstDone == none) firstDone = line;
            lastDone = line;
        }
        ++line;
        if (!broken) ++original;
        const std::size_t start = end + 1;
        const bool current = start < n && original < originalLines;
        const bool currentText =
            current && originalEnd[original] + (w[originalEnd[original]] == u'\n' ? 0 : 1) > start;
        const std::size_t shift = line - original;
        const std::size_t laterText = current ? nextText[original + 1] : none;
        std::size_t first = firstDone;
        if (first == none) first = currentText ? line : laterText != none ? laterText + shift : none;
        std::size_t last = current && lastText != none && lastText > original ? lastText + shift : none;
        if (last == none) last = currentText ? line : lastDone;
        if (first == none) return 0.0f;
        reach(std::max(first, last));
        if (!fast) return GetTextHeight(w, _factorSize);
        return std::max(0.0f, tops[first]) - bottoms[last];
    };
    startPass(_factorSize);

    while (i < w.size()) {
        if (h > by) {
            // Too tall: shrink and start over, a bounded number of times.
            if (passes >= kMaxShrinkPasses) break;
            if (!haveWidths && !widestBefore) widestBefore = _unscaledWidth;
            const float m = haveWidths ? widest / _factorSize : *widestBefore;
            float g = m > 0 ? Engine::Mathf::Clamp(bx / m, 0.0f, 1.0f) : 1.0f;
            const float height = GetTextHeight(w, g);
            g *= Engine::Mathf::Clamp(by / height, 0.0f, 1.0f);
            if (Engine::Mathf::Approximately(g, _factorSize)) break;
            _factorSize = g;
            w = _hyphenedText;
            breaks.clear();
            haveWidths = false;
            widest = 0;
            h = 0;
            s = 0;
            i = 0;
            lineStart = 0;
            lastSpace = none;
            ++passes;
            startPass(_factorSize);
            continue;
        }
        if (w[i] == u'\n') {
            h = heightAfterLine(i, false);
            finishLine();
            lineStart = i + 1;
            lastSpace = none;
        } else if (i < _lineMeasures.size()) {
            s += _lineMeasures[i].wrapAdvance * _factorSize;
        }
        if (w[i] == u' ' && i > lineStart) lastSpace = i;
        if (s > bx && i >= 1) {
            // Only the line being measured is searched: its first character is never tried, and an
            // earlier line is never broken again.
            if (lastSpace != none) {
                const std::size_t j = lastSpace;
                w[j] = u'\n';
                breaks.push_back(j);
                h = heightAfterLine(j, true);
                finishLine();
                i = j + 1;
                lineStart = i;
                lastSpace = none;
            } else {
                ++i;
            }
            continue;
        }
        ++i;
    }

    _shrinkPasses = passes;
    if (breaks.empty()) return;  // nothing moved: the lines stand
    _hyphenedText = std::move(w);
    for (std::size_t j : breaks) {
        if (j >= _info.size()) continue;
        GlyphInfo feed;
        const int size = GetFontSize(_info[j]);
        if (!TextFont::RequestAndGetGlyph(*_font, U'\n', size, UI::FontStyle::Normal, feed)) feed = GlyphInfo();
        else feed.size = size;
        _info[j] = TextInfo(_info[j], feed);
    }
    UpdateLines(false);
}

void Text::HorizontalScale() {
    const float m = _unscaledWidth;  // measured by UpdateLines, after the last change to the text
    _factorSize = m > 0 ? Engine::Mathf::Clamp(_boundary.x / m, 0.0f, 1.0f) : 1.0f;
}

void Text::VerticalScale() {
    if (_lines.empty()) return;
    const float h = GetTextHeight(_hyphenedText, _factorSize);
    if (h > 0) _factorSize *= Engine::Mathf::Clamp(_boundary.y / h, 0.0f, 1.0f);
}

void Text::RedefinePositionCharacters() {
    const float f = _factorSize;
    const float lh = FontLineHeight();
    const float desc = FontDescent();
    Engine::Vector3 pen{0, 0, 0};
    int k = 0;
    _lineBreaks.clear();
    _lineRights.clear();
    std::vector<int>& pending = _pendingImages;
    pending.clear();
    const int n = static_cast<int>(std::min(_hyphenedText.size(), _info.size()));
    // The widest line at the new sizes, measured as UpdateLines measures it, in the same walk.
    float widest = 0;
    float width = 0;
    for (int i = 0; i < n; ++i) {
        TextInfo& r = _info[i];
        r.SetSize(r.Size() * f);
        if (_hyphenedText[i] == u'\n') {
            widest = std::max(widest, width);
            width = 0;
        } else {
            width += Advance(r, _characterSpacing, r.CharacterInfo.size,
                             i + 1 == static_cast<int>(_hyphenedText.size()),
                             i == 0 || _hyphenedText[i - 1] == u'\n');
        }
        if (IsImage(r)) {
            r.Position.x = pen.x;
            pending.push_back(i);
        } else {
            r.Position = pen;
        }
        const bool feed = _hyphenedText[i] == u'\n';
        const bool last = i == n - 1;
        if (feed || last) {
            const float m = GetMaxFontSizeInLines(k);
            for (int j : pending) {
                TextInfo& image = _info[j];
                image.Position.y =
                    pen.y + f * m * (lh / 2 - desc) - image.QuadData->Size.y * image.FontSize * f / 2;
            }
            pending.clear();
            // The line's right edge, for the alignment, while its last record is still in the cache.
            const int b = feed ? std::max(i - 1, 0) : i;
            _lineBreaks.push_back(b);
            _lineRights.push_back(_info[b].TopRightVert().x);
        }
        if (feed) {
            pen = {0, CalculateCharacterPosition(pen.y, k, f), 0};
            ++k;
        } else if (!last) {
            pen.x += Advance(r, _characterSpacing, GetFontSize(r), false, false);
        }
    }
    // First occurrences kept, in order. The indices never decrease (only a run of feeds at the start
    // repeats index 0), so a repeat always follows its first occurrence.
    std::size_t kept = 0;
    for (std::size_t j = 0; j < _lineBreaks.size(); ++j) {
        if (kept > 0 && _lineBreaks[j] == _lineBreaks[kept - 1]) continue;
        _lineBreaks[kept] = _lineBreaks[j];
        _lineRights[kept] = _lineRights[j];
        ++kept;
    }
    _lineBreaks.resize(kept);
    _lineRights.resize(kept);
    _widestLine = std::max(widest, width);
}

void Text::ApplyOffsetDataToTextInfo() {
    _offsetPending = false;
    if (_lineBreaks.empty()) return;
    float a = -std::numeric_limits<float>::infinity();
    for (float r : _lineRights) a = std::max(a, r);
    const int column = Column(_textAnchor);
    // Each line moves by its alignment shift and then every record left by a; the records are
    // written by the mesh walk (ApplyPendingOffset).
    _lineShifts.clear();
    for (float r : _lineRights) _lineShifts.push_back(column == 1 ? (a - r) / 2 : column == 2 ? a - r : 0.0f);
    _offsetLeft = a;
    _offsetPending = true;
}

void Text::ApplyPendingOffset(std::size_t from) {
    if (!_offsetPending) return;
    _offsetPending = false;
    const float a = _offsetLeft;
    std::size_t k = 0;
    const std::size_t lines = _lineBreaks.size();
    for (std::size_t i = from; i < _info.size(); ++i) {
        while (k < lines && static_cast<int>(i) > _lineBreaks[k]) ++k;
        const float shift = k < lines ? _lineShifts[k] : 0.0f;
        if (shift != 0) _info[i].Position.x += shift;
        _info[i].Position.x -= a;
    }
}

Engine::Vector2 Text::TextSize() { return {_widestLine, _textHeight}; }

Engine::Vector3 Text::TextOffset() { return OffsetFor(TextSize()); }

Engine::Vector3 Text::OffsetFor(Engine::Vector2 size) const {
    const float bx = _boundary.x;
    const float by = _boundary.y;
    const int column = Column(_textAnchor);
    const int row = Row(_textAnchor);
    const float x = column == 0 ? (size.x - bx) / 2 : column == 2 ? (bx - size.x) / 2 : 0.0f;
    const float y = row == 0 ? (by - size.y) / 2 : row == 2 ? (size.y - by) / 2 : 0.0f;
    return {x, y, 0};
}

Engine::Vector3 Text::GetTextEndPosition() {
    const Engine::Vector2 size = TextSize();
    const Engine::Vector3 offset = OffsetFor(size);
    const Engine::Vector3 base{offset.x + size.x / 2, offset.y + size.y / 2 - _factorSize * _scale * FontAscent() / 2,
                               offset.z};
    if (_lines.empty()) return base;
    const int lastIndex = _lines.back().last;
    if (lastIndex < 0 || lastIndex >= static_cast<int>(_info.size())) return base;
    const TextInfo& e = _info[lastIndex];
    return base + Engine::Vector3(e.TopRightVert().x, e.Position.y, e.Position.z);
}

void Text::SetMesh(bool regenerate, bool recolor) {
    if (!_textMesh) {
        _textMesh = Engine::Mesh::Create("Text");
        _textMesh->MarkDynamic();
    }
    if (!recolor) _endCol = _textMesh->Colors32();
    _textMesh->Clear();
    bool regenerated = false;
    if (regenerate || _endUv.empty()) {
        RegenerateMesh();
        regenerated = true;
    }
    if (recolor || _endCol.size() != _endUv.size()) {
        // Without colour tags or a gradient UpdateColors writes every slot.
        if (_anyColor || _isGradientColor)
            _endCol.assign(_endUv.size(), Engine::Color32());
        else
            _endCol.resize(_endUv.size());
        UpdateColors(!regenerated);
    }
    FitIndexFormat(*_textMesh, _endVerts.size());
    _textMesh->SetVertices(_endVerts);
    _textMesh->SetColors32(_endCol);
    _textMesh->SetUv(_endUv);
    // The bounds of every vertex, gathered while the vertices were made.
    _textMesh->SetTriangles(_textTris, 0, false);
    Engine::Bounds bounds;
    if (!_endVerts.empty()) bounds.SetMinMax(_vertsMin, _vertsMax);
    _textMesh->SetBounds(bounds);
    MeshFilter()->SetSharedMesh(_textMesh);
}

void Text::RegenerateMesh() {
    const std::size_t n = std::min(_hyphenedText.size(), _info.size());
    // Every slot is written below (those of spaces and images with zeros), so the lists of the last
    // rebuild are only resized, not cleared first.
    _endVerts.resize(4 * n);
    _endUv.resize(4 * n);
    _textTris.resize(6 * n);
    std::size_t triangles = 0;
    const Engine::Vector2 size = TextSize();
    const Engine::Vector3 offset = OffsetFor(size);
    const Engine::Vector3 o = offset + Engine::Vector3(size.x / 2, size.y / 2 - _maxTopPoint, 0);
    std::size_t q = 0;
    Engine::Vector3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    bool zeroSlots = false;
    // The alignment of the layout just made is written here, record by record.
    const bool align = _offsetPending;
    _offsetPending = false;
    const float alignLeft = _offsetLeft;
    const std::size_t lines = _lineBreaks.size();
    std::size_t line = 0;
    for (std::size_t i = 0; i < n; ++i) {
        TextInfo& r = _info[i];
        if (align) {
            while (line < lines && static_cast<int>(i) > _lineBreaks[line]) ++line;
            const float shift = line < lines ? _lineShifts[line] : 0.0f;
            if (shift != 0) r.Position.x += shift;
            r.Position.x -= alignLeft;
        }
        const std::size_t v = 4 * i;
        if (r.QuadData || _hyphenedText[i] == u' ') {
            std::fill_n(_endVerts.begin() + static_cast<std::ptrdiff_t>(v), 4, Engine::Vector3(0, 0, 0));
            std::fill_n(_endUv.begin() + static_cast<std::ptrdiff_t>(v), 4, Engine::Vector2(0, 0));
        }
        if (r.QuadData) {
            zeroSlots = true;
            if (q >= Quads.size())
                Quads.push_back(std::make_unique<Quad>(r, GetTransform(), GetGameObject()->Layer(), _isVisible));
            Quads[q]->Rebuild(r, Color(), o);
            ++q;
            continue;
        }
        if (_hyphenedText[i] == u' ') {
            zeroSlots = true;
            continue;
        }
        const GlyphInfo& g = r.CharacterInfo;
        if (g.size != 0) {
            // The four corners of TextInfo, with the glyph's scale worked out once.
            const float k = r.Size() / static_cast<float>(g.size);
            const Engine::Vector3 p = r.Position + o;
            const float left = p.x + static_cast<float>(g.minX) * k, right = p.x + static_cast<float>(g.maxX) * k;
            const float top = p.y + static_cast<float>(g.maxY) * k, bottom = p.y + static_cast<float>(g.minY) * k;
            _endVerts[v] = {left, top, p.z};
            _endVerts[v + 1] = {right, top, p.z};
            _endVerts[v + 2] = {right, bottom, p.z};
            _endVerts[v + 3] = {left, bottom, p.z};
            lo = glm::min(lo, Engine::Vector3(std::min(left, right), std::min(top, bottom), p.z));
            hi = glm::max(hi, Engine::Vector3(std::max(left, right), std::max(top, bottom), p.z));
        } else {
            _endVerts[v] = _endVerts[v + 1] = _endVerts[v + 2] = _endVerts[v + 3] = o;
            lo = glm::min(lo, o);
            hi = glm::max(hi, o);
        }
        _endUv[v] = g.uvTopLeft;
        _endUv[v + 1] = g.uvTopRight;
        _endUv[v + 2] = g.uvBottomRight;
        _endUv[v + 3] = g.uvBottomLeft;
        const auto base = static_cast<std::uint32_t>(v);
        std::uint32_t* t = _textTris.data() + triangles;
        t[0] = base, t[1] = base + 1, t[2] = base + 2, t[3] = base, t[4] = base + 2, t[5] = base + 3;
        triangles += 6;
    }
    _textTris.resize(triangles);
    if (align && n < _info.size()) {  // records past the display text
        _offsetPending = true;
        ApplyPendingOffset(n);
    }
    if (zeroSlots) {
        lo = glm::min(lo, Engine::Vector3(0, 0, 0));
        hi = glm::max(hi, Engine::Vector3(0, 0, 0));
    }
    _vertsMin = lo;
    _vertsMax = hi;
    Renderer()->SetEnabled(_isVisible && !_hyphenedText.empty());
    while (Quads.size() > q) {
        if (Quads.back()) Quads.back()->Destroy();
        Quads.pop_back();
    }
}

void Text::UpdateColors(bool touchImages) {
    const std::size_t n = std::min(_endCol.size() / 4, _info.size());
    const float alpha = _color.a / 255.0f;
    // Without colour tags or a whole-text gradient every character takes the component's colour.
    for (std::size_t i = _anyColor || _isGradientColor ? 0 : n; i < n; ++i) {
        TextInfo& r = _info[i];
        if (r.GradientData()) {
            SetGradient(r.GradientData(), static_cast<int>(i));
        } else if (r.ColorData()) {
            r.ColorData()->Color.a = alpha;
            const Engine::Color32 c = Engine::Color32::From(r.ColorData()->Color);
            std::fill_n(_endCol.begin() + static_cast<std::ptrdiff_t>(4 * i), 4, c);
        } else if (_isGradientColor) {
            SetGradient(_gradientData, static_cast<int>(i));
        } else {
            std::fill_n(_endCol.begin() + static_cast<std::ptrdiff_t>(4 * i), 4, _color);
        }
    }
    if (!_anyColor && !_isGradientColor) std::fill_n(_endCol.begin(), 4 * n, _color);
    if (_shadowMesh || _outlineMesh) UpdateAlphaMesh(_color.a);
    if (touchImages)
        for (auto& quad : Quads)
            if (quad) quad->SetColor(Color());
}

void Text::SetGradient(const std::shared_ptr<UI::GradientData>& gradient, int index) {
    static const UI::GradientData kDefault;
    const UI::GradientData& g = gradient ? *gradient : kDefault;
    const float t0 = g.Animated ? static_cast<float>(Engine::Time::TimeSinceStart()) * g.AnimationSpeed : 0.0f;
    const float alpha = _color.a / 255.0f;
    const TextInfo& r = _info[index];
    const float s = r.Size();
    const float perSize = s != 0 ? g.GradientSpread / s : 0.0f;
    auto at = [&](float t) {
        const Engine::Color c = g.Gradient.Evaluate(Wrap(t));
        return Engine::Color32::From({c.r, c.g, c.b, c.a * alpha});
    };
    const std::size_t v = 4 * static_cast<std::size_t>(index);
    switch (g.Direction) {
        case GradientData::GradientDirection::Vertical: {
            const float y = r.Position.y;
            const Engine::Color32 bottom = at(g.ScrollSpeed - t0 + y * perSize);
            const Engine::Color32 top = g.SmoothGradient ? at(g.ScrollSpeed - t0 + (y + s) * perSize) : bottom;
            _endCol[v] = _endCol[v + 1] = top;
            _endCol[v + 2] = _endCol[v + 3] = bottom;
            break;
        }
        case GradientData::GradientDirection::Horizontal: {
            const float x = v < _endVerts.size() ? _endVerts[v].x : 0.0f;
            std::fill_n(_endCol.begin() + static_cast<std::ptrdiff_t>(v), 4, at(g.ScrollSpeed - t0 + x * perSize));
            break;
        }
        default:
            break;
    }
}

}  // namespace Vorlane::UI
