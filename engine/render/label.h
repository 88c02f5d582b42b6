#pragma once
// A text of the canvas UI, laid out from a font in its rectangle: wrapped at spaces when asked, lines
// aligned by one of nine anchors, with a small markup (bold, italic, colour, size, links). The link
// under the pointer is found from the laid-out characters; a click on a link raises LinkClicked.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/font.h"

namespace Engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// One laid-out character, in the label's own space (canvas units, pivot at 0).
struct LabelCharacter {
    char32_t character = 0;
    // The character's cell: from the pen to the pen plus its advance, and over its line's height.
    Engine::Rect cell;
    // The glyph's quad, empty for a character without one.
    Engine::Rect quad;
    GlyphInfo glyph;
    bool hasGlyph = false;
    Engine::Color color{1, 1, 1, 1};
    std::string link;
    int line = 0;
};

class Label : public Graphic, public CanvasPointerHandler {
public:
    Label();

    // UTF-8; with rich text on, the markup is read: <b>, <i>, <color=#RRGGBB> or #RRGGBBAA (or a
    // name: red, green, blue, white, black, yellow), <size=N>, <link="id"> (or <link=id>), each closed
    // by its </...>. A tag that is not one of these is shown as it stands.
    const std::string& Text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    // DejaVu Sans unless set.
    const std::shared_ptr<Engine::Font>& GetFont() const { return _font; }
    void SetFont(std::shared_ptr<Engine::Font> font) { _font = std::move(font); }
    // Canvas units.
    int FontSize() const { return _fontSize; }
    void SetFontSize(int size) { _fontSize = std::max(1, size); }
    Engine::FontStyle FontStyle() const { return _style; }
    void SetFontStyle(Engine::FontStyle style) { _style = style; }
    TextAlignment Alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }
    // Times the font's line height.
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing) { _lineSpacing = spacing; }
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap) { _wrap = wrap; }
    bool RichText() const { return _richText; }
    void SetRichText(bool rich) { _richText = rich; }

    // The text without its markup.
    std::string PlainText() const;
    // The characters as laid out now (line feeds and wrapped spaces take no cell).
    std::vector<LabelCharacter> Layout() const;
    int LineCount() const;
    // Width of the widest line and height of all lines, unwrapped, in canvas units.
    Vector2 PreferredSize() const;
    // The id of the link under a screen point, or "" when there is none.
    std::string LinkAt(Vector2 screen) const;
    std::vector<std::string> Links() const;

    Event<const std::string&> LinkClicked;

    CanvasMesh BuildMesh() const override;
    bool AcceptsPointer() const override;
    void OnCanvasClick(const CanvasPointerEvent& e) override;

private:
    struct Run;
    std::vector<Run> Parse() const;
    std::vector<LabelCharacter> LayoutIn(float width, bool wrap) const;

    std::string _text;
    std::shared_ptr<Engine::Font> _font;
    int _fontSize = 32;
    Engine::FontStyle _style = Engine::FontStyle::Normal;
    TextAlignment _alignment = TextAlignment::UpperLeft;
    float _lineSpacing = 1.0f;
    bool _wrap = true;
    bool _richText = true;
};

}  // namespace Engine
