/*
 * Packs small generated pictures into one texture, then looks each up by name and compares it
 * pixel by pixel with its source. The first test covers a mixed set that fits: sizes, sprite
 * settings, clear padding and gaps between every pair. The second feeds in sets that must be
 * refused with a null atlas and a single logged error, then shows that one tile fewer than the
 * overfull set does fit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {

// A picture of one colour with a marked corner, so a packing that turns or shifts it shows.
std::shared_ptr<Texture2D> Picture(int width, int height, std::uint8_t shade) {
    auto picture = Texture2D::Create(width, height);
    picture->Fill(Color32(shade, static_cast<std::uint8_t>(255 - shade), 40, 255));
    // The far corner is marked after the fill, or the fill would cover it. A 1 by 1 picture is
    // therefore plain white.
    picture->SetPixel32(width - 1, height - 1, Color32(255, 255, 255, 255));
    return picture;
}

bool IsPowerOfTwo(int n) {
    // Taking away one flips the lowest set bit and those below it, so 64 & 63 is 0 but 96 & 95 is
    // 64. Zero would pass the bit test, hence the first condition.
    return n > 0 && (n & (n - 1)) == 0;
}

TEST(SpriteAtlas, PicturesArePackedApartIntactAndFoundByName) {
    Testing::TestWorld world;
    const std::vector<Vector2Int> sizes{{64, 32}, {10, 10}, {33, 70}, {1, 1}, {128, 16}, {20, 20}, {50, 9}};
    std::vector<SpriteAtlas::Entry> entries;
    // Shade and pixels per unit both change with the index, so sprites that swap pictures or
    // settings are caught. The shade ends at 180, within a byte.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        entries.push_back({"picture" + std::to_string(i),
                           Picture(sizes[i].x, sizes[i].y, static_cast<std::uint8_t>(30 * i)),
                           {0.25f, 0.75f},
                           10.0f + static_cast<float>(i)});
    const int padding = 2;
    auto atlas = SpriteAtlas::Pack("Kitchen", entries, padding, 512);
    ASSERT_NE(atlas, nullptr);
    const auto& texture = atlas->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(IsPowerOfTwo(texture->Width()) && IsPowerOfTwo(texture->Height()))
        << texture->Width() << " by " << texture->Height();
    EXPECT_LE(texture->Width(), 256) << "no wider than it needs";
    EXPECT_EQ(atlas->SpriteCount(), static_cast<int>(entries.size()));

    std::vector<Rect> rects;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        auto sprite = atlas->GetSprite(entry.name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->Name(), entry.name);
        EXPECT_EQ(sprite->GetTexture(), texture);
        EXPECT_EQ(sprite->Pivot(), entry.pivot);
        EXPECT_EQ(sprite->PixelsPerUnit(), entry.pixelsPerUnit);
        const Rect rect = sprite->GetRect();
        // A picture packed on its side fails here, as 33 by 70 would come back as 70 by 33. The
        // checks are fatal because the pixel loop relies on this size.
        ASSERT_EQ(rect.width, static_cast<float>(entry.texture->Width()));
        ASSERT_EQ(rect.height, static_cast<float>(entry.texture->Height()));
        EXPECT_GE(rect.x, padding);
        EXPECT_GE(rect.y, padding);
        EXPECT_LE(rect.XMax() + padding, texture->Width());
        EXPECT_LE(rect.YMax() + padding, texture->Height());
        const int x0 = static_cast<int>(rect.x);
        const int y0 = static_cast<int>(rect.y);
        for (int y = 0; y < entry.texture->Height(); ++y)
            for (int x = 0; x < entry.texture->Width(); ++x)
                ASSERT_EQ(texture->GetPixel32(x0 + x, y0 + y), entry.texture->GetPixel32(x, y))
                    << x << ", " << y;
        // The padding around it stays clear.
        EXPECT_EQ(texture->GetPixel32(x0 - 1, y0).a, 0);
        EXPECT_EQ(texture->GetPixel32(x0, y0 - 1).a, 0);
        rects.push_back(rect);
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            const Rect& a = rects[i];
            const Rect& b = rects[j];
            // Neighbours share one gap of 2 pixels: if one ends at 66, the next may start at 68.
            // Being clear of each other along a single axis is enough.
            const bool apart = a.XMax() + padding <= b.x || b.XMax() + padding <= a.x ||
                               a.YMax() + padding <= b.y || b.YMax() + padding <= a.y;
            EXPECT_TRUE(apart) << entries[i].name << " and " << entries[j].name;
        }

    EXPECT_EQ(atlas->GetSprite("missing"), nullptr);
    EXPECT_EQ(atlas->GetSprite(""), nullptr);
    // Kept alive while the next call runs, so the two sprites cannot have the same address by
    // reuse of memory.
    auto again = atlas->GetSprite("picture0");
    EXPECT_NE(again, atlas->GetSprite("picture0")) << "each call makes its own sprite";
    EXPECT_EQ(again->GetRect(), rects[0]);
}

TEST(SpriteAtlas, RefusesWhatItCannotPack) {
    auto square = [](int side) { return Picture(side, side, 90); };
    struct Case {
        std::string name;
        std::vector<SpriteAtlas::Entry> entries;
    };
    std::vector<SpriteAtlas::Entry> crowd;
    // Two tiles across take 2 + 100 + 2 + 100 + 2 = 206 of the 256 pixels and a third would need
    // 308, so at most four fit and the fifth must fail.
    for (int i = 0; i < 5; ++i) crowd.push_back({"tile" + std::to_string(i), square(100)});
    const std::vector<Case> cases{
        {"a picture without a name", {{"", square(4)}}},
        {"a picture without a texture", {{"knife", nullptr}}},
        {"a name twice", {{"knife", square(4)}, {"knife", square(8)}}},
        {"a picture wider than the largest texture", {{"board", Picture(300, 10, 5)}}},
        {"more than fits", crowd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps errors logged by earlier cases out of the count.
        Testing::TestWorld world;
        EXPECT_EQ(SpriteAtlas::Pack("Small", c.entries, 2, 256), nullptr);
        EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Error), 1u);
    }
    Testing::TestWorld world;
    crowd.pop_back();  // four fit: two rows of two
    EXPECT_NE(SpriteAtlas::Pack("Small", crowd, 2, 256), nullptr);
}

}  // namespace
