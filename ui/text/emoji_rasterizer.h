#pragma once
// Draws one emoji sequence into RGBA32 pixels. The desktop one uses a colour emoji font when the system
// has one and a placeholder box otherwise; tests put in their own.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Vorlane::UI {

class IEmojiRasterizer {
public:
    virtual ~IEmojiRasterizer() = default;
    // `pixels` holds width × height × 4 bytes laid out as a texture's raw RGBA32 data (row 0 at the
    // bottom). `fit` scales the drawing into the box. Returns how many UTF-16 units of the text it drew.
    virtual int Render(std::u16string_view sequence, std::span<std::uint8_t> pixels, int width, int height,
                       bool fit) = 0;
};

// Renders with FreeType and a colour emoji font (the first one of `FontPaths` that exists); without
// one, or for a sequence the font lacks, it draws a grey placeholder box.
class DesktopEmojiRasterizer : public IEmojiRasterizer {
public:
    static const char* const FontPaths[];

    DesktopEmojiRasterizer();
    explicit DesktopEmojiRasterizer(std::string fontPath);
    ~DesktopEmojiRasterizer() override;

    int Render(std::u16string_view sequence, std::span<std::uint8_t> pixels, int width, int height,
               bool fit) override;
    bool HasFont() const;
    static void DrawPlaceholder(std::span<std::uint8_t> pixels, int width, int height);

private:
    struct Face;
    std::unique_ptr<Face> _face;
};

class EmojiRasterizer {
public:
    // The desktop rasterizer until another is set (and again after an engine reset).
    static IEmojiRasterizer& Current();
    static void SetCurrent(std::shared_ptr<IEmojiRasterizer> rasterizer);
};

}  // namespace Vorlane::UI
