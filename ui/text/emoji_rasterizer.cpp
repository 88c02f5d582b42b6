/*
 * Draws the first character of an emoji sequence into an RGBA box, or a grey placeholder when no
 * font, glyph or bitmap is at hand. The constructor opens a FreeType face that stays with the
 * object; Render picks a font size, loads the glyph and copies it scaled, with straight alpha and
 * the rows flipped. The rasterizer in use sits in one process-wide slot, filled on first request
 * and emptied by a reset hook.
 */
#include "ui/text/emoji_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/runtime/engine_reset.h"
#include "ui/text/utf16.h"

namespace Vorlane::UI {

const char* const DesktopEmojiRasterizer::FontPaths[] = {
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/google-noto-emoji/NotoColorEmoji.ttf",
    nullptr,
};

struct DesktopEmojiRasterizer::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first: FT_Done_FreeType also frees the library's faces, so the other order
    // would free it twice. The null checks cover a constructor that stopped halfway.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {
std::string FirstExistingFont() {
    for (const char* const* p = DesktopEmojiRasterizer::FontPaths; *p; ++p) {
        std::error_code ec;
        if (std::filesystem::exists(*p, ec)) return *p;
    }
    return {};
}

void Put(std::span<std::uint8_t> pixels, int width, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
         std::uint8_t a) {
    // Nothing is checked here, so callers keep x and y inside the box. With width 64, pixel (3, 2)
    // starts at byte (2 * 64 + 3) * 4 = 524.
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    pixels[at] = r;
    pixels[at + 1] = g;
    pixels[at + 2] = b;
    pixels[at + 3] = a;
}
}  // namespace

DesktopEmojiRasterizer::DesktopEmojiRasterizer() : DesktopEmojiRasterizer(FirstExistingFont()) {}

DesktopEmojiRasterizer::DesktopEmojiRasterizer(std::string fontPath) {
    if (fontPath.empty()) return;
    auto face = std::make_unique<Face>();
    if (FT_Init_FreeType(&face->library) != 0) return;
    if (FT_New_Face(face->library, fontPath.c_str(), 0, &face->face) != 0) return;
    // Set only once both steps succeeded; on an early return the local Face frees what it holds
    // and HasFont stays false.
    _face = std::move(face);
}

DesktopEmojiRasterizer::~DesktopEmojiRasterizer() = default;

bool DesktopEmojiRasterizer::HasFont() const { return _face && _face->face; }

void DesktopEmojiRasterizer::DrawPlaceholder(std::span<std::uint8_t> pixels, int width, int height) {
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    const int border = std::max(1, std::min(width, height) / 16);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edge = x < border || y < border || x >= width - border || y >= height - border;
            if (edge) Put(pixels, width, x, y, 96, 96, 96, 255);
            else Put(pixels, width, x, y, 200, 200, 200, 255);
        }
}

int DesktopEmojiRasterizer::Render(std::u16string_view sequence, std::span<std::uint8_t> pixels, int width,
                                   int height, bool fit) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height * 4) return 0;
    if (sequence.empty() || !HasFont()) {
        DrawPlaceholder(pixels, width, height);
        return 0;
    }
    FT_Face face = _face->face;
    // Colour emoji fonts carry bitmaps at fixed sizes: take the smallest one at least as tall as the box.
    if (face->num_fixed_sizes > 0) {
        int best = 0;
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            const int h = face->available_sizes[i].height;
            const int bestH = face->available_sizes[best].height;
            // While the best is too short, a taller size wins; after that only a shorter one that
            // still reaches the box does. For a height of 50, sizes 32, 64 and 128 give 64; if all
            // are too short, the tallest is left.
            if ((bestH < height && h > bestH) || (h >= height && h < bestH)) best = i;
        }
        FT_Select_Size(face, best);
    } else {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height));
    }
    // Without a shaper a joined sequence cannot become one glyph: the first character stands for it.
    const char32_t cp = Utf16::CodePointAt(sequence, 0);
    const FT_UInt glyph = FT_Get_Char_Index(face, cp);
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_COLOR | FT_LOAD_RENDER) != 0) {
        DrawPlaceholder(pixels, width, height);
        return 0;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int bw = static_cast<int>(bitmap.width);
    const int bh = static_cast<int>(bitmap.rows);
    if (bw <= 0 || bh <= 0) {
        DrawPlaceholder(pixels, width, height);
        return 0;
    }
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    // Scale the bitmap into the box, keeping its aspect, centred.
    float scale = fit ? std::min(static_cast<float>(width) / bw, static_cast<float>(height) / bh) : 1.0f;
    // A 128 by 64 bitmap fitted into 64 by 64 has scale 0.5 and is drawn 64 by 32 at offset (0,
    // 16).
    const int dw = std::max(1, static_cast<int>(bw * scale));
    const int dh = std::max(1, static_cast<int>(bh * scale));
    // Without fit a larger bitmap gives a negative offset: 100 pixels into 64 start at -18, and
    // the loops skip what falls outside, cutting both sides alike.
    const int ox = (width - dw) / 2;
    const int oy = (height - dh) / 2;
    for (int y = 0; y < dh; ++y) {
        const int ty = oy + y;
        if (ty < 0 || ty >= height) continue;
        const int sy = std::min(bh - 1, static_cast<int>(y / scale));
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch;
        for (int x = 0; x < dw; ++x) {
            const int tx = ox + x;
            if (tx < 0 || tx >= width) continue;
            const int sx = std::min(bw - 1, static_cast<int>(x / scale));
            std::uint8_t r, g, b, a;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
                const unsigned char* p = row + sx * 4;
                a = p[3];
                // The font's colours are premultiplied; the texture's are not.
                auto un = [a](unsigned char c) {
                    // A stored 64 at alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0 would divide
                    // by zero and has no colour to recover.
                    return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255, c * 255 / a));
                };
                r = un(p[2]), g = un(p[1]), b = un(p[0]);
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // A grey bitmap holds coverage only, which becomes the alpha of a white glyph.
                r = g = b = 255;
                a = row[sx];
            } else {
                continue;
            }
            // Bitmap rows run top down; texture rows bottom up.
            Put(pixels, width, tx, height - 1 - ty, r, g, b, a);
        }
    }
    return static_cast<int>(Utf16::CharLength(sequence, 0));
}

namespace {
// Built on first use and never deleted, so static initialisers and destructors can use it in any
// order.
std::shared_ptr<IEmojiRasterizer>& Slot() {
    static auto* slot = new std::shared_ptr<IEmojiRasterizer>();
    return *slot;
}
const bool kResetRegistered = [] {
    Engine::AddResetHook([] {
        Slot().reset();
    });
    return true;
}();
}  // namespace

// The slot's ownership keeps the returned object alive only until SetCurrent or the reset hook
// replaces it, so callers should fetch it anew rather than keep the reference. Setting null brings
// the desktop one back here.
IEmojiRasterizer& EmojiRasterizer::Current() {
    if (!Slot()) Slot() = std::make_shared<DesktopEmojiRasterizer>();
    return *Slot();
}

void EmojiRasterizer::SetCurrent(std::shared_ptr<IEmojiRasterizer> rasterizer) {
    Slot() = std::move(rasterizer);
}

}  // namespace Vorlane::UI
