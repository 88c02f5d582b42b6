#pragma once
// A dynamic font on FreeType: glyphs are rasterised on request at any pixel size and packed into one
// atlas that starts small, grows (doubling a side at a time) when a request does not fit, and at its
// largest keeps only the latest request's glyphs. Styles without a face of their own are made from
// the regular face (slanted for italic, thickened for bold).
#include <memory>
#include <string>

#include "engine/render/font.h"

namespace Engine {

struct FontFaces {
    std::string regular;
    std::string bold;        // optional
    std::string italic;      // optional
    std::string boldItalic;  // optional
};

class FreeTypeFont : public Font {
public:
    // Null (with an error logged) when the regular face cannot be opened.
    static std::shared_ptr<FreeTypeFont> Load(const FontFaces& faces, int fontSize = 32, int atlasSize = 256,
                                              int maxAtlasSize = 4096);
    // Debian's DejaVu Sans family, and one font made from it for the whole process (null when the
    // fonts are not installed).
    static FontFaces DejaVuSans();
    static const std::shared_ptr<FreeTypeFont>& Default();

    ~FreeTypeFont() override;

    bool Dynamic() const override { return true; }
    int FontSize() const override;
    int LineHeight() const override;
    int Ascent() const override;
    bool HasCharacter(char32_t character) const override;
    void RequestCharacters(std::u32string_view characters, int size = 0,
                           FontStyle style = FontStyle::Normal) override;
    bool GetCharacterInfo(char32_t character, GlyphInfo& info, int size = 0,
                          FontStyle style = FontStyle::Normal) override;
    std::shared_ptr<Texture2D> Atlas() const override;

    int GlyphCount() const;
    int RebuildCount() const;

    struct Impl;
    explicit FreeTypeFont(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
