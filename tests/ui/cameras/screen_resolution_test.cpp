/*
 * Pins down how a ScreenResolution is built from text, engine vectors and float pairs, and which
 * value, hash or exception each input gives.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "ui/cameras/screen_resolution.h"
#include "ui/exceptions.h"

using Vorlane::ScreenResolution;

namespace {

TEST(ScreenResolutionTest, ParseToStringAndHash) {
    ScreenResolution r = ScreenResolution::Parse("1920x1080");
    EXPECT_EQ(r.Width(), 1920);
    EXPECT_EQ(r.Height(), 1080);
    EXPECT_EQ(r.ToString(), "1920x1080");
    // 1920 * 397 = 762240, and XOR with 1080 gives 763320, since the two numbers share no set
    // bits.
    EXPECT_EQ(r.GetHashCode(), 763320);
    EXPECT_EQ(ScreenResolution(-5, 3).GetHashCode(), (-5 * 397) ^ 3);
    // Wrap-around, not overflow.
    EXPECT_EQ(ScreenResolution(2000000000, 0).GetHashCode(), static_cast<std::int32_t>(2000000000u * 397u));
    std::unordered_set<ScreenResolution> set{r, ScreenResolution(1920, 1080)};
    EXPECT_EQ(set.size(), 1u);
}

TEST(ScreenResolutionTest, ParseRefusesMalformedText) {
    for (const char* bad : {"1920", "1920x1080x1", "ax1", "x", "1920x", "1.5x2", "99999999999x1"})
        EXPECT_THROW(ScreenResolution::Parse(bad), Vorlane::FormatException) << bad;
    // Empty text has its own exception type, apart from the malformed cases above.
    EXPECT_THROW(ScreenResolution::Parse(""), Vorlane::ArgumentNullException);
}

TEST(ScreenResolutionTest, ConversionsTruncateTowardZero) {
    // -3.7 becomes -3; rounding down would give -4.
    EXPECT_EQ(ScreenResolution(Engine::Vector2(10.9f, -3.7f)), ScreenResolution(10, -3));
    EXPECT_EQ(ScreenResolution(Engine::Vector3(1.5f, 2.5f, 9)), ScreenResolution(1, 2));
    EXPECT_EQ(ScreenResolution(Engine::Vector2Int(4, 5)), ScreenResolution(4, 5));
    EXPECT_EQ(ScreenResolution(std::pair<float, float>(7.99f, 8.01f)), ScreenResolution(7, 8));
    Engine::Vector2 v = ScreenResolution(3, 4);
    EXPECT_EQ(v, Engine::Vector2(3, 4));
    int w = 0, h = 0;
    ScreenResolution(6, 7).Deconstruct(w, h);
    // One number checks both outputs and their order: swapped, they would give 76.
    EXPECT_EQ(w * 10 + h, 67);
}

}  // namespace
