#pragma once
// A rasterizer for tests: fills a pattern that can be checked pixel by pixel and records every call.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/text/emoji_rasterizer.h"

namespace Vorlane::UI::Testing {

class TestEmojiRasterizer : public IEmojiRasterizer {
public:
    struct Call {
        std::u16string sequence;
        int width = 0;
        int height = 0;
        bool fit = false;
    };

    // Pixel (x, y) of the pattern for a sequence.
    static std::uint8_t PatternR(int x) { return static_cast<std::uint8_t>(x); }
    static std::uint8_t PatternG(int y) { return static_cast<std::uint8_t>(y); }
    static std::uint8_t PatternB(std::u16string_view sequence) {
        return static_cast<std::uint8_t>(sequence.size() * 16 + (sequence.empty() ? 0 : sequence[0] & 0xF));
    }

    int Render(std::u16string_view sequence, std::span<std::uint8_t> pixels, int width, int height,
               bool fit) override;

    const std::vector<Call>& Calls() const { return _calls; }
    int CallCount() const { return static_cast<int>(_calls.size()); }
    int CallCount(std::u16string_view sequence) const;

private:
    std::vector<Call> _calls;
};

}  // namespace Vorlane::UI::Testing
