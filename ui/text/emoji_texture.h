#pragma once
// One rendered emoji sequence: an RGBA32 texture filled by the emoji rasterizer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Texture2D;
}

namespace Vorlane::UI {

class EmojiTexture {
public:
    static constexpr int MinSide = 8;
    static constexpr int MaxSide = 256;

    EmojiTexture(std::u16string_view text, int size) : EmojiTexture(text, size, size) {}
    // Width and height are clamped to 8..256.
    EmojiTexture(std::u16string_view text, int width, int height);

    // Draws the sequence again into the texture.
    void Render(std::u16string_view text);

    const std::shared_ptr<Engine::Texture2D>& Texture() const { return _texture; }
    operator std::shared_ptr<Engine::Texture2D>() const { return _texture; }
    int BufferSize() const { return _bufferSize; }
    // The sequence's length in UTF-16 units.
    int Length() const { return _length; }

private:
    std::shared_ptr<Engine::Texture2D> _texture;
    int _bufferSize = 0;
    std::vector<std::uint8_t> _buffer;
    int _length = 0;
};

}  // namespace Vorlane::UI
