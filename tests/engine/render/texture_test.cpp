/*
 * Checks pixel storage, file round trips and read-back of textures. Writes go to the texture's own
 * pixels and stay pending until Apply; from there they can leave as raw bytes or as a PNG that is
 * loaded again through Resources. Render targets are drawn to, made active and copied into a
 * texture by ReadPixels, so the active target has to be set before the read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/graphics.h"
#include "engine/render/texture.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"

using namespace Engine;

TEST(Texture2D, PixelsAreReadAndWrittenFromTheBottomRow) {
    Testing::TestWorld world;
    auto t = Texture2D::Create(3, 2);
    EXPECT_EQ(t->GetPixel32(1, 1), Color32(0, 0, 0, 0));
    t->SetPixel32(0, 0, Color32(10, 20, 30, 40));
    t->SetPixel(2, 1, Color(1, 0.5f, 0, 1));
    t->SetPixel32(5, 5, Color32(1, 1, 1, 1));  // outside: ignored
    EXPECT_TRUE(t->HasPendingWrites());
    EXPECT_EQ(t->GetPixels32()[0], Color32(10, 20, 30, 40));
    // Pixel (2, 1) of a texture 3 wide sits at index 1 * 3 + 2 = 5. Its green, 0.5 * 255 = 127.5,
    // is cut to 127 and not rounded up.
    EXPECT_EQ(t->GetPixels32()[5], Color32(255, 127, 0, 255));
    EXPECT_EQ(t->GetPixel32(9, -3), t->GetPixel32(2, 0));  // reads clamp

    auto version = t->Version();
    t->Apply();
    EXPECT_FALSE(t->HasPendingWrites());
    EXPECT_GT(t->Version(), version);

    // Raw RGBA bytes, rows bottom first, round trip.
    auto raw = t->GetRawTextureData();
    // 3 * 2 pixels of 4 bytes each. ASSERT stops the test on a wrong size, before the indexing
    // below.
    ASSERT_EQ(raw.size(), 24u);
    EXPECT_EQ(raw[0], 10);
    EXPECT_EQ(raw[3], 40);
    auto copy = Texture2D::Create(3, 2);
    EXPECT_TRUE(copy->LoadRawTextureData(raw));
    EXPECT_EQ(copy->GetPixels32(), t->GetPixels32());
    EXPECT_FALSE(copy->LoadRawTextureData({1, 2, 3}));

    // A block write, and a whole write of the wrong size is refused.
    t->SetPixels32(1, 0, 2, 1, {Color32(1, 2, 3, 4), Color32(5, 6, 7, 8)});
    EXPECT_EQ(t->GetPixel32(2, 0), Color32(5, 6, 7, 8));
    t->SetPixels32(std::vector<Color32>(2));
    EXPECT_EQ(t->GetPixel32(2, 0), Color32(5, 6, 7, 8));
    // The two refused writes, 3 raw bytes instead of 24 and 2 pixels instead of 6, log one error
    // each.
    EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Error), 2u);
}

TEST(Texture2D, PngRoundTripAndLoadFromAssets) {
    Testing::TestWorld world;
    auto t = Texture2D::Create(2, 2);
    t->SetPixel32(0, 0, Color32(255, 0, 0, 255));  // bottom left
    // Half transparent, so the check after loading also shows that blue stays 255 and is not
    // multiplied by alpha.
    t->SetPixel32(1, 1, Color32(0, 0, 255, 128));  // top right
    auto png = t->EncodeToPng();
    ASSERT_FALSE(png.empty());

    std::filesystem::path root = std::filesystem::path(world.DataPath()) / "assets";
    std::filesystem::create_directories(root / "Sprites");
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before Load opens the file.
    std::ofstream(root / "Sprites" / "Dot.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::string previous = Resources::Root();
    Resources::SetRoot(root.string());
    auto loaded = Texture2D::Load("Sprites/Dot");
    Resources::SetRoot(previous);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Name(), "Dot");
    EXPECT_EQ(loaded->Width(), 2);
    EXPECT_EQ(loaded->GetPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(loaded->GetPixel32(1, 1), Color32(0, 0, 255, 128));
    EXPECT_EQ(Texture2D::Load("Sprites/Missing"), nullptr);
    EXPECT_FALSE(Texture2D::Create(1, 1)->LoadImage({1, 2, 3, 4}));
}

TEST(RenderTexture, ReadBackIsBlankAndOfTheRightSize) {
    Testing::TestWorld world;
    auto target = RenderTexture::GetTemporary(64, 32, 32);
    EXPECT_EQ(target->Width(), 64);
    EXPECT_EQ(target->Depth(), 32);

    // A view into the target clears it to its background; the null backend draws nothing on top.
    RenderView view = RenderView::Orthographic({0, 0, -10}, 5, 64, 32);
    view.target = target.get();
    view.background = Color(0, 0, 0, 1);
    Graphics::Draw(view);

    RenderTexture::SetActive(target.get());
    auto shot = Texture2D::Create(64, 32, TextureFormat::ARGB32);
    // A filler unlike the background, so a ReadPixels that copied nothing would fail the loop
    // below.
    shot->Fill(Color32(9, 9, 9, 9));
    shot->ReadPixels(Rect(0, 0, 64, 32), 0, 0);
    shot->Apply();
    RenderTexture::SetActive(nullptr);
    RenderTexture::ReleaseTemporary(target);
    for (auto p : shot->GetPixels32()) ASSERT_EQ(p, Color32(0, 0, 0, 255));

    // Released temporaries come back for the same size.
    auto again = RenderTexture::GetTemporary(64, 32, 32);
    EXPECT_EQ(again, target);
    // again still holds the pooled target, so another request of the same size must get a
    // different one.
    EXPECT_NE(RenderTexture::GetTemporary(64, 32, 32), target);

    // Reading the screen in the null backend gives transparent black.
    auto screen = Texture2D::Create(4, 4);
    screen->Fill(Color32(1, 1, 1, 1));
    // The 2 x 2 block lands on (1, 1) to (2, 2) and leaves (0, 0) with its filler.
    screen->ReadPixels(Rect(0, 0, 2, 2), 1, 1);
    EXPECT_EQ(screen->GetPixel32(1, 1), Color32(0, 0, 0, 0));
    EXPECT_EQ(screen->GetPixel32(0, 0), Color32(1, 1, 1, 1));
}
