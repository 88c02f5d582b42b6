/*
 * Rasterises glyphs with FreeType and keeps them, keyed by character, pixel size and style, in one
 * atlas texture. A request renders the characters not yet held, places them with the current
 * packer and draws them. If one does not fit, the whole atlas is laid out again, possibly larger,
 * and listeners are told. Lookups only read what earlier requests stored, so characters must be
 * requested before their records are read. The glyph map, the packer and the texture have to stay
 * in step, since texture coordinates depend on all three.
 */
#include "engine/render/freetype_font.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace Engine {

namespace {
// Empty pixels kept to the right of and above each glyph, so that neighbours in the atlas do not
// touch.
constexpr int kPadding = 1;

using Key = std::tuple<char32_t, int, int>;

struct Glyph {
    GlyphInfo info;                      // metrics; UVs filled when placed
    std::vector<std::uint8_t> coverage;  // rows from the top, width × height
    int width = 0, height = 0;
    int x = 0, y = 0;  // atlas pixel of the bottom left corner
    // Set once the packer has found room; until then GetCharacterInfo treats the glyph as absent.
    bool placed = false;
};

// A horizontal strip of the atlas: its bottom row, its height with padding, and the next free
// column.
struct Shelf {
    int y, height, x;
};

// Shelf packing of rectangles into a fixed area.
class Packer {
public:
    Packer(int w, int h) : _w(w), _h(h) {}
    // Takes the first shelf that is tall enough and has room, or else opens a new one above the
    // last. In a 16 by 16 area, 5 by 7 glyphs take 6 by 8 each: two go to (0, 0) and (6, 0), and
    // the third, which would end at 18, opens a shelf at y = 8.
    bool Place(int w, int h, int& x, int& y) {
        // A glyph without pixels, such as a space, uses no room but still counts as placed, so its
        // advance can be looked up.
        if (w == 0 || h == 0) {
            x = y = 0;
            return true;
        }
        const int pw = w + kPadding, ph = h + kPadding;
        if (pw > _w || ph > _h) return false;
        for (auto& s : _shelves)
            if (ph <= s.height && s.x + pw <= _w) {
                x = s.x;
                y = s.y;
                s.x += pw;
                return true;
            }
        if (_top + ph > _h) return false;
        _shelves.push_back({_top, ph, pw});
        x = 0;
        y = _top;
        _top += ph;
        return true;
    }

private:
    int _w, _h;
    int _top = 0;
    std::vector<Shelf> _shelves;
};
}  // namespace

struct FreeTypeFont::Impl {
    FT_Library library = nullptr;
    FT_Face faces[4] = {nullptr, nullptr, nullptr, nullptr};
    int fontSize = 32;
    int lineHeight = 0;
    int ascent = 0;
    int maxAtlas = 4096;
    std::shared_ptr<Texture2D> atlas;
    std::unique_ptr<Packer> packer;
    std::map<Key, Glyph> glyphs;
    int rebuilds = 0;

    // Faces go before the library, because closing the library also destroys the faces that belong
    // to it. The null checks let this clean up after a Load that stopped halfway.
    ~Impl() {
        for (FT_Face f : faces)
            if (f) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }

    // Renders one glyph into `out` without touching the atlas. Returns false when the chosen face
    // lacks the character or FreeType reports an error; `out` is then left as it was.
    bool Rasterise(char32_t c, int size, FontStyle style, Glyph& out) {
        const int s = static_cast<int>(style);
        // The style value is a pair of bits, 1 for bold and 2 for italic, and also the index into
        // `faces`.
        const bool wantBold = s & 1, wantItalic = s & 2;
        FT_Face face = faces[s];
        bool synthBold = false, synthItalic = false;
        if (!face) {
            // The nearest face, with what it lacks made by hand.
            if (wantBold && wantItalic && faces[1]) {
                face = faces[1];
                synthItalic = true;
            } else if (wantBold && wantItalic && faces[2]) {
                face = faces[2];
                synthBold = true;
            } else {
                face = faces[0];
                synthBold = wantBold;
                synthItalic = wantItalic;
            }
        }
        FT_UInt index = FT_Get_Char_Index(face, c);
        // FreeType uses index 0 for a missing glyph. The face chosen for the style decides here,
        // not the regular one.
        if (index == 0) return false;
        // A face remembers its last size, and one face serves many sizes, so the size is set
        // before every load.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size))) return false;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP)) return false;
        FT_GlyphSlot slot = face->glyph;
        FT_Pos extraAdvance = 0;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (synthItalic) {
                // A 16.16 matrix that adds 0.2 y to x: a point 10 pixels above the baseline moves
                // 2 pixels right, and the baseline stays put.
                FT_Matrix shear{0x10000, static_cast<FT_Fixed>(0.2 * 0x10000), 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
            if (synthBold) {
                // In 1/64 pixel: a 24th of the size, but at least one pixel. Size 48 gives 128,
                // two pixels; size 12 would give 32 and is raised to 64. The advance grows by the
                // same amount so thickened letters do not crowd.
                FT_Pos strength = std::max<FT_Pos>(64, size * 64 / 24);
                FT_Outline_Embolden(&slot->outline, strength);
                extraAdvance = strength;
            }
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) return false;
        const FT_Bitmap& bm = slot->bitmap;
        out = Glyph{};
        out.width = static_cast<int>(bm.width);
        out.height = static_cast<int>(bm.rows);
        out.coverage.resize(static_cast<size_t>(out.width) * out.height);
        for (int row = 0; row < out.height; ++row) {
            // Rows in FreeType's bitmap may be padded, so the source steps by the pitch while the
            // copy is packed tightly by width.
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
            std::copy(src, src + out.width, out.coverage.begin() + static_cast<ptrdiff_t>(row) * out.width);
        }
        GlyphInfo& g = out.info;
        g.character = c;
        g.size = size;
        g.style = style;
        g.minX = slot->bitmap_left;
        g.maxX = slot->bitmap_left + out.width;
        g.maxY = slot->bitmap_top;
        // The bitmap's top is measured upwards from the baseline: a top of 7 with 10 rows gives
        // minY = -3, a glyph that descends below the line.
        g.minY = slot->bitmap_top - out.height;
        // Rounds 1/64 pixels to the nearest whole one: 544, or 8.5 pixels, becomes 576 >> 6 = 9.
        g.advance = static_cast<int>((slot->advance.x + extraAdvance + 32) >> 6);
        g.glyphWidth = g.maxX - g.minX;
        g.glyphHeight = g.maxY - g.minY;
        return true;
    }

    // Divides by the atlas's present size, so it must run again for every glyph when that size
    // changes. A glyph 8 wide at x = 64 in a 256 wide atlas spans u from 0.25 to 0.28125.
    void SetUv(Glyph& g) {
        const float w = static_cast<float>(atlas->Width()), h = static_cast<float>(atlas->Height());
        const float u0 = g.x / w, v0 = g.y / h, u1 = (g.x + g.width) / w, v1 = (g.y + g.height) / h;
        g.info.uvBottomLeft = {u0, v0};
        g.info.uvBottomRight = {u1, v0};
        g.info.uvTopRight = {u1, v1};
        g.info.uvTopLeft = {u0, v1};
    }

    // Coverage rows run from the top and atlas rows from the bottom, so the row is flipped: row 0
    // of a glyph 8 high lands at g.y + 7. Callers call Apply once after drawing all their glyphs.
    void Blit(const Glyph& g) {
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                atlas->SetPixel32(
                    g.x + col, g.y + g.height - 1 - row,
                    Color32(255, 255, 255, g.coverage[static_cast<size_t>(row) * g.width + col]));
    }

    // Lays every held glyph out again in the smallest atlas (from the present size up) that takes
    // them all; at the largest size only `keep` stay.
    void Rebuild(const std::vector<Key>& keep, const std::string& name) {
        std::vector<Glyph*> order;
        for (auto& [k, g] : glyphs) order.push_back(&g);
        int w = atlas->Width(), h = atlas->Height();
        // A trial run with a throwaway packer; the positions it writes are overwritten by the real
        // placement below. Tallest glyphs go first because a shelf's height is fixed by the glyph
        // that opens it.
        auto tryPack = [&](int aw, int ah, std::vector<Glyph*>& list) {
            std::stable_sort(list.begin(), list.end(),
                             [](Glyph* a, Glyph* b) { return a->height > b->height; });
            Packer p(aw, ah);
            for (Glyph* g : list)
                if (!p.Place(g->width, g->height, g->x, g->y)) return false;
            return true;
        };
        // The present size is tried first, since sorting all glyphs by height can fit what did not
        // fit in order of arrival. After that, 256 by 256 would grow to 512 by 256, then 512 by
        // 512.
        bool fits = tryPack(w, h, order);
        while (!fits && (w < maxAtlas || h < maxAtlas)) {
            if (w <= h && w < maxAtlas)
                w *= 2;
            else
                h = std::min(h * 2, maxAtlas);
            fits = tryPack(w, h, order);
        }
        if (!fits) {
            // Too many for the largest atlas: only the latest request stays.
            for (auto it = glyphs.begin(); it != glyphs.end();)
                it = std::find(keep.begin(), keep.end(), it->first) == keep.end() ? glyphs.erase(it)
                                                                                  : std::next(it);
            // The old list holds pointers to entries just erased, so it is built afresh from the
            // map.
            order.clear();
            for (auto& [k, g] : glyphs) order.push_back(&g);
            if (!tryPack(w, h, order)) {
                Log::Error(Engine::Format(
                    "Font '{0}': {1} glyphs do not fit an atlas of {2} by {3}; some are left out.", name,
                    order.size(), w, h));
            }
        }
        // Place for real, dropping whatever still does not fit.
        std::stable_sort(order.begin(), order.end(),
                         [](Glyph* a, Glyph* b) { return a->height > b->height; });
        packer = std::make_unique<Packer>(w, h);
        // The texture takes its new size before SetUv divides by it below.
        atlas->Reinitialize(w, h);
        std::vector<Key> dropped;
        for (auto& [k, g] : glyphs) g.placed = false;
        // Unlike the trial, this carries on after a failure, so smaller glyphs can still find
        // room.
        for (Glyph* g : order) g->placed = packer->Place(g->width, g->height, g->x, g->y);
        for (auto it = glyphs.begin(); it != glyphs.end();) {
            // Erasing the glyph lets a later request rasterise it and try again.
            if (!it->second.placed) {
                it = glyphs.erase(it);
                continue;
            }
            SetUv(it->second);
            Blit(it->second);
            ++it;
        }
        atlas->Apply();
        ++rebuilds;
    }
};

FreeTypeFont::FreeTypeFont(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
FreeTypeFont::~FreeTypeFont() = default;

// Only the regular face is essential: another that fails to open stays null, and Rasterise
// substitutes for it. Early returns release what was opened through Impl's destructor.
std::shared_ptr<FreeTypeFont> FreeTypeFont::Load(const FontFaces& files, int fontSize, int atlasSize,
                                                 int maxAtlasSize) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library)) {
        Log::Error("FreeType could not start.");
        return nullptr;
    }
    const std::string* paths[4] = {&files.regular, &files.bold, &files.italic, &files.boldItalic};
    for (int i = 0; i < 4; ++i) {
        if (paths[i]->empty()) continue;
        if (FT_New_Face(impl->library, paths[i]->c_str(), 0, &impl->faces[i])) {
            impl->faces[i] = nullptr;
            if (i == 0) {
                Log::Error(Engine::Format("The font file '{0}' could not be opened.", *paths[i]));
                return nullptr;
            }
            Log::Warning(
                Engine::Format("The font file '{0}' could not be opened; the style is made from the "
                               "regular face.",
                               *paths[i]));
        }
    }
    if (!impl->faces[0]) {
        Log::Error("A font needs a regular face.");
        return nullptr;
    }
    impl->fontSize = std::max(1, fontSize);
    // Raised to 16 first, because the clamp below needs its upper bound to be no less than its
    // lower one.
    impl->maxAtlas = std::max(16, maxAtlasSize);
    atlasSize = std::clamp(atlasSize, 16, impl->maxAtlas);
    FT_Face regular = impl->faces[0];
    FT_Set_Pixel_Sizes(regular, 0, static_cast<FT_UInt>(impl->fontSize));
    // Line metrics come from the regular face alone and serve all styles. They are stored now
    // because later requests change the face's size.
    impl->lineHeight = static_cast<int>((regular->size->metrics.height + 32) >> 6);
    impl->ascent = static_cast<int>((regular->size->metrics.ascender + 32) >> 6);
    impl->atlas = Texture2D::Create(atlasSize, atlasSize, TextureFormat::Alpha8);
    impl->packer = std::make_unique<Packer>(atlasSize, atlasSize);
    std::string family = regular->family_name ? regular->family_name : "Font";
    impl->atlas->SetName(family + " Atlas");
    auto font = std::make_shared<FreeTypeFont>(std::move(impl));
    font->SetName(family);
    return font;
}

FontFaces FreeTypeFont::DejaVuSans() {
    const std::string dir = "/usr/share/fonts/truetype/dejavu/";
    return {dir + "DejaVuSans.ttf", dir + "DejaVuSans-Bold.ttf", dir + "DejaVuSans-Oblique.ttf",
            dir + "DejaVuSans-BoldOblique.ttf"};
}

const std::shared_ptr<FreeTypeFont>& FreeTypeFont::Default() {
    // The pointer is not deleted, so the font is not destroyed with other statics at exit. A
    // failed load is kept as null and not tried again.
    static auto* font = new std::shared_ptr<FreeTypeFont>(Load(DejaVuSans()));
    return *font;
}

int FreeTypeFont::FontSize() const {
    return _impl->fontSize;
}
int FreeTypeFont::LineHeight() const {
    return _impl->lineHeight;
}
int FreeTypeFont::Ascent() const {
    return _impl->ascent;
}
std::shared_ptr<Texture2D> FreeTypeFont::Atlas() const {
    return _impl->atlas;
}
int FreeTypeFont::GlyphCount() const {
    return static_cast<int>(_impl->glyphs.size());
}
int FreeTypeFont::RebuildCount() const {
    return _impl->rebuilds;
}

// Asks the regular face only, whatever style is requested later.
bool FreeTypeFont::HasCharacter(char32_t character) const {
    return FT_Get_Char_Index(_impl->faces[0], character) != 0;
}

void FreeTypeFont::RequestCharacters(std::u32string_view characters, int size, FontStyle style) {
    auto& im = *_impl;
    if (size <= 0) size = im.fontSize;
    // `request` lists all glyphs this call needs, including those already held, so that a rebuild
    // short of room knows what to keep; `fresh` lists only the new ones.
    std::vector<Key> request;
    std::vector<Key> fresh;
    for (char32_t c : characters) {
        Key key{c, size, static_cast<int>(style)};
        if (std::find(request.begin(), request.end(), key) != request.end()) continue;
        if (im.glyphs.count(key)) {
            request.push_back(key);
            continue;
        }
        Glyph g;
        // A character that cannot be rendered is not remembered, so each later request for it
        // tries again.
        if (!im.Rasterise(c, size, style, g)) continue;
        im.glyphs.emplace(key, std::move(g));
        request.push_back(key);
        fresh.push_back(key);
    }
    if (fresh.empty()) return;
    bool fits = true;
    // All new glyphs are placed before one is drawn, because a failure leads to a rebuild that
    // moves and redraws everything.
    for (auto& key : fresh) {
        Glyph& g = im.glyphs[key];
        if (!im.packer->Place(g.width, g.height, g.x, g.y)) {
            fits = false;
            break;
        }
        g.placed = true;
    }
    if (fits) {
        for (auto& key : fresh) {
            Glyph& g = im.glyphs[key];
            im.SetUv(g);
            im.Blit(g);
        }
        im.atlas->Apply();
        return;
    }
    im.Rebuild(request, Name());
    // Raised after the rebuild is complete, so listeners can read the new coordinates straight
    // away.
    AtlasRebuilt.Raise(this);
}

// Resolves a size of 0 as RequestCharacters does, so both build the same key. Nothing is
// rasterised here, and `info` is untouched on failure.
bool FreeTypeFont::GetCharacterInfo(char32_t character, GlyphInfo& info, int size, FontStyle style) {
    if (size <= 0) size = _impl->fontSize;
    auto it = _impl->glyphs.find(Key{character, size, static_cast<int>(style)});
    if (it == _impl->glyphs.end() || !it->second.placed) return false;
    info = it->second.info;
    return true;
}

}  // namespace Engine
