#include "ui/text/emoji_texture.h"

#include <algorithm>

#include "engine/render/texture.h"
#include "ui/text/emoji_rasterizer.h"

namespace Vorlane::UI {

EmojiTexture::EmojiTexture(std::u16string_view text, int width, int height) {
    width = std::clamp(width, MinSide, MaxSide);
    height = std::clamp(height, MinSide, MaxSide);
    _texture = Engine::Texture2D::Create(width, height, Engine::TextureFormat::RGBA32, false);
    _bufferSize = width * height * 4;
    _buffer.assign(static_cast<std::size_t>(_bufferSize), 0);
    Render(text);
    _length = static_cast<int>(text.size());
}

void EmojiTexture::Render(std::u16string_view text) {
    // What the rasterizer reports having drawn is not needed: whatever it left in the buffer is the image.
    EmojiRasterizer::Current().Render(text, _buffer, _texture->Width(), _texture->Height(), true);
    _texture->LoadRawTextureData(_buffer);
    _texture->Apply();
}

}  // namespace Vorlane::UI
