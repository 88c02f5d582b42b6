/*
 * Fills the pixels with a pattern made from column, row and sequence and logs each call, so a test
 * can check both the image and, through CallCount, how often a sequence was drawn.
 */
#include "ui/text/testing/test_emoji_rasterizer.h"

namespace Vorlane::UI::Testing {

int TestEmojiRasterizer::Render(std::u16string_view sequence, std::span<std::uint8_t> pixels, int width,
                                int height, bool fit) {
    _calls.push_back({std::u16string(sequence), width, height, fit});
    const std::uint8_t b = PatternB(sequence);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            // A buffer too short for the box stops the drawing with 0; the call is already logged
            // and pixels written so far stay.
            if (at + 3 >= pixels.size()) return 0;
            pixels[at] = PatternR(x);
            pixels[at + 1] = PatternG(y);
            pixels[at + 2] = b;
            pixels[at + 3] = 255;
        }
    return static_cast<int>(sequence.size());
}

int TestEmojiRasterizer::CallCount(std::u16string_view sequence) const {
    int n = 0;
    for (const Call& c : _calls)
        if (c.sequence == sequence) ++n;
    return n;
}

}  // namespace Vorlane::UI::Testing
