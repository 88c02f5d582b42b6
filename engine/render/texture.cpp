/*
 * Keeps the pixels of 2D textures in memory and manages render targets. Texture2D stores one
 * Color32 per pixel with the bottom row first; here its format matters only when raw bytes come in
 * or go out. Pixel edits set _pending, and Apply clears it and raises the version. RenderTexture
 * leaves its storage to the graphics backend, while the active target and the pool of idle
 * temporaries sit in one RenderTargets object obtained from the Context.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <tuple>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/core/context.h"
#include "engine/scene/resources.h"

#include "stb_image.h"
#include "stb_image_write.h"

namespace Engine {

// ---- Texture

Texture::Texture(int width, int height) : _width(std::max(1, width)), _height(std::max(1, height)) {}

// The backend is addressed by instance id, so this works although the derived part is already
// gone. It is called whether or not the backend was ever given this texture.
Texture::~Texture() {
    Graphics::Backend().ReleaseTexture(InstanceId());
}

// ---- Texture2D

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(width, height), _format(format), _mipChain(mipChain) {
    // Widening before the multiplication keeps the pixel count from overflowing int.
    _pixels.assign(static_cast<size_t>(_width) * _height, Color32(0, 0, 0, 0));
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
    return std::make_shared<Texture2D>(width, height, format, mipChain);
}

// Tries the path as given when its last part has a dot, then the path with each extension added,
// so "hero.v2" can still find "hero.v2.png". Returns null when no file is found or its bytes do
// not decode.
std::shared_ptr<Texture2D> Texture2D::Load(const std::string& assetPath) {
    std::optional<std::string> file;
    const auto slashAt = assetPath.find_last_of('/');
    // Only the last part is examined, so a dot in a folder name does not pass for an extension.
    const std::string last = slashAt == std::string::npos ? assetPath : assetPath.substr(slashAt + 1);
    const bool hasExtension = last.find('.') != std::string::npos;
    if (hasExtension) file = Resources::FilePath(assetPath);
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        if (file) break;
        file = Resources::FilePath(assetPath + ext);
    }
    if (!file) return nullptr;
    std::ifstream in(*file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 1 by 1 size is a placeholder; LoadImage replaces it with the size of the picture.
    auto texture = Create(1, 1);
    if (!texture->LoadImage(bytes)) return nullptr;
    auto slash = assetPath.find_last_of('/');
    std::string name = slash == std::string::npos ? assetPath : assetPath.substr(slash + 1);
    // The name ends at the first dot, not the last: "hero.idle.png" is named "hero".
    auto dot = name.find('.');
    texture->SetName(dot == std::string::npos ? name : name.substr(0, dot));
    texture->Apply();
    return texture;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    // Reads outside the texture give the nearest edge pixel, whereas SetPixel32 drops writes
    // there.
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return _pixels[static_cast<size_t>(y) * _width + x];
}

Engine::Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Pixel centres lie at half steps, hence the shift. With width 4, u = 0.5 gives 1.5, an even
    // blend of pixels 1 and 2.
    float fx = u * _width - 0.5f;
    float fy = v * _height - 0.5f;
    // A plain cast would round towards zero: u = 0 gives -0.5, which must become pixel -1 with
    // weight 0.5, not pixel 0 with weight -0.5.
    int x0 = static_cast<int>(std::floor(fx));
    int y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0;
    float ty = fy - y0;
    auto at = [&](int x, int y) {
        if (_wrap == TextureWrapMode::Repeat) {
            // The remainder of a negative number is negative in C++, so the width is added: with
            // width 4, -1 becomes 3, the opposite edge.
            x = ((x % _width) + _width) % _width;
            y = ((y % _height) + _height) % _height;
        }
        return GetPixel(x, y);
    };
    Engine::Color bottom = Engine::Color::LerpUnclamped(at(x0, y0), at(x0 + 1, y0), tx);
    Engine::Color top = Engine::Color::LerpUnclamped(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Engine::Color::LerpUnclamped(bottom, top, ty);
}

void Texture2D::SetPixel32(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[static_cast<size_t>(y) * _width + x] = color;
    _pending = true;
}

std::vector<Engine::Color> Texture2D::GetPixels() const {
    std::vector<Engine::Color> out;
    out.reserve(_pixels.size());
    for (auto p : _pixels) out.push_back(p.ToColor());
    return out;
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    // The count must match exactly; on a mismatch the error is logged and the old pixels stay.
    if (pixels.size() != _pixels.size()) {
        Log::Error(Engine::Format("SetPixels32: {0} pixels given for a texture of {1} by {2}.", pixels.size(),
                                  _width, _height),
                   this);
        return;
    }
    _pixels = pixels;
    _pending = true;
}

void Texture2D::SetPixels(const std::vector<Engine::Color>& pixels) {
    if (pixels.size() != _pixels.size()) {
        Log::Error(Engine::Format("SetPixels: {0} pixels given for a texture of {1} by {2}.", pixels.size(),
                                  _width, _height),
                   this);
        return;
    }
    for (size_t i = 0; i < pixels.size(); ++i) _pixels[i] = Color32::From(pixels[i]);
    _pending = true;
}

void Texture2D::SetPixels32(int x, int y, int blockWidth, int blockHeight,
                            const std::vector<Color32>& pixels) {
    // Negative sides need their own test: -2 by -2 wraps round to 4 in size_t and would match a
    // list of four pixels.
    if (blockWidth < 0 || blockHeight < 0 || pixels.size() != static_cast<size_t>(blockWidth) * blockHeight) {
        Log::Error("SetPixels32: the pixel block does not match its size.", this);
        return;
    }
    // Going through SetPixel32 lets a block hang over the edge; the part outside is skipped.
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            SetPixel32(x + i, y + j, pixels[static_cast<size_t>(j) * blockWidth + i]);
}

bool Texture2D::LoadRawTextureData(const std::vector<std::uint8_t>& bytes) {
    const size_t count = _pixels.size();
    size_t per = 4;
    if (_format == TextureFormat::RGB24) per = 3;
    if (_format == TextureFormat::Alpha8) per = 1;
    // Checked before anything is written, so a failure leaves the pixels as they were. A 2 by 2
    // RGB24 texture needs 12 bytes; extra bytes are ignored.
    if (bytes.size() < count * per) {
        Log::Error(
            Engine::Format("LoadRawTextureData: {0} bytes given, {1} needed.", bytes.size(), count * per),
            this);
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const std::uint8_t* b = bytes.data() + i * per;
        switch (_format) {
            case TextureFormat::RGBA32:
                _pixels[i] = Color32(b[0], b[1], b[2], b[3]);
                break;
            case TextureFormat::ARGB32:
                // Alpha comes first in the bytes and last in Color32.
                _pixels[i] = Color32(b[1], b[2], b[3], b[0]);
                break;
            case TextureFormat::RGB24:
                _pixels[i] = Color32(b[0], b[1], b[2], 255);
                break;
            case TextureFormat::Alpha8:
                // Only alpha is stored in this format, so the colour is filled in as white.
                _pixels[i] = Color32(255, 255, 255, b[0]);
                break;
        }
    }
    _pending = true;
    return true;
}

// Writes the layout LoadRawTextureData reads, tightly packed with no row padding. A round trip
// loses what the format lacks: RGB24 comes back with alpha 255, and Alpha8 with white in place of
// its colour.
std::vector<std::uint8_t> Texture2D::GetRawTextureData() const {
    std::vector<std::uint8_t> out;
    for (auto p : _pixels) {
        switch (_format) {
            case TextureFormat::RGBA32:
                out.insert(out.end(), {p.r, p.g, p.b, p.a});
                break;
            case TextureFormat::ARGB32:
                out.insert(out.end(), {p.a, p.r, p.g, p.b});
                break;
            case TextureFormat::RGB24:
                out.insert(out.end(), {p.r, p.g, p.b});
                break;
            case TextureFormat::Alpha8:
                out.push_back(p.a);
                break;
        }
    }
    return out;
}

void Texture2D::Fill(Color32 color) {
    std::fill(_pixels.begin(), _pixels.end(), color);
    _pending = true;
}

// Does no upload itself; it marks the edits as finished and raises the counters.
void Texture2D::Apply() {
    _pending = false;
    ++_applyCount;
    ++_version;
}

// The old picture is discarded, not scaled: every pixel becomes transparent black. The version
// rises at once, since the size has changed, while _pending stays set until Apply.
void Texture2D::Reinitialize(int width, int height) {
    _width = std::max(1, width);
    _height = std::max(1, height);
    _pixels.assign(static_cast<size_t>(_width) * _height, Color32(0, 0, 0, 0));
    _pending = true;
    ++_version;
}

bool Texture2D::LoadImage(const std::vector<std::uint8_t>& bytes) {
    // The decoder takes its length as an int, so larger input is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which is why the copy below can step four
    // bytes per pixel; channels receives the file's own count and is not used.
    unsigned char* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        Log::Warning(Engine::Format("LoadImage: the bytes are not an image ({0}).", stbi_failure_reason()),
                     this);
        return false;
    }
    // Size and pixels change only once decoding has succeeded, so bad bytes leave the texture
    // intact.
    _width = w;
    _height = h;
    _pixels.resize(static_cast<size_t>(w) * h);
    // Image files store the top row first; rows here start at the bottom.
    for (int y = 0; y < h; ++y) {
        // With h = 3, row 0 here is read from row 2 of the file.
        const unsigned char* row = data + static_cast<size_t>(h - 1 - y) * w * 4;
        for (int x = 0; x < w; ++x)
            _pixels[static_cast<size_t>(y) * w + x] =
                Color32(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
    }
    // The decoder owns this buffer, so it goes back through the decoder's own function once the
    // pixels are copied.
    stbi_image_free(data);
    _pending = true;
    ++_version;
    return true;
}

// Undoes the row flip of LoadImage, as PNG wants the top row first, and works on a copy so the
// texture is unchanged.
std::vector<std::uint8_t> Texture2D::EncodeToPng() const {
    std::vector<std::uint8_t> flipped(static_cast<size_t>(_width) * _height * 4);
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x) {
            Color32 p = _pixels[static_cast<size_t>(_height - 1 - y) * _width + x];
            std::uint8_t* d = flipped.data() + (static_cast<size_t>(y) * _width + x) * 4;
            d[0] = p.r;
            d[1] = p.g;
            d[2] = p.b;
            d[3] = p.a;
        }
    std::vector<std::uint8_t> out;
    // The writer takes a plain function pointer, so the lambda cannot capture and receives the
    // output vector through the context argument. The last argument is the row stride in bytes.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* o = static_cast<std::vector<std::uint8_t>*>(context);
            auto* b = static_cast<std::uint8_t*>(data);
            o->insert(o->end(), b, b + size);
        },
        &out, _width, _height, 4, flipped.data(), _width * 4);
    return out;
}

// Reads from whichever target is active at the time of the call, so SetActive has to come first.
void Texture2D::ReadPixels(Rect source, int destX, int destY) {
    Graphics::Backend().ReadPixels(RenderTexture::Active(), source, *this, destX, destY);
    _pending = true;
}

// ---- RenderTexture

namespace {
// The pool owns its idle textures through shared pointers. It is a multimap because several
// textures of the same size and depth can be idle at once.
struct RenderTargets {
    Ref<RenderTexture> active;
    std::multimap<std::tuple<int, int, int>, std::shared_ptr<RenderTexture>> free;
};
RenderTargets& Targets() {
    return Context::Get<RenderTargets>();
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, TextureFormat format)
    : Texture(width, height), _depth(depthBits), _format(format) {
    _filter = Engine::FilterMode::Bilinear;
    _wrap = TextureWrapMode::Clamp;
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits,
                                                     TextureFormat format) {
    return std::make_shared<RenderTexture>(width, height, depthBits, format);
}

// Clears the active target if it is this one, so that Active does not go on naming a destroyed
// texture. The backend storage goes afterwards, in the base destructor.
RenderTexture::~RenderTexture() {
    if (Targets().active.Get() == this) Targets().active.Reset();
}

// The static Create only builds the object; this asks the backend for its storage. The flag makes
// repeated calls do nothing.
void RenderTexture::Create() {
    if (_created) return;
    _created = true;
    Graphics::Backend().CreateRenderTexture(*this);
}

// Gives up the backend storage but keeps the object and its size, so Create can be called again.
void RenderTexture::Release() {
    if (!_created) return;
    _created = false;
    Graphics::Backend().ReleaseTexture(InstanceId());
}

RenderTexture* RenderTexture::Active() {
    return Targets().active.Get();
}
void RenderTexture::SetActive(RenderTexture* target) {
    Targets().active = Ref<RenderTexture>(target);
}

// Reuses an idle texture only when width, height and depth all match. Taking it out of the pool
// keeps two callers from sharing it, and it arrives with the settings its last user left.
std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits) {
    auto& pool = Targets().free;
    auto it = pool.find({width, height, depthBits});
    if (it != pool.end()) {
        auto texture = it->second;
        pool.erase(it);
        return texture;
    }
    auto texture = Create(width, height, depthBits);
    texture->SetName("TempBuffer");
    return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    // Otherwise later drawing could land in a texture that is waiting in the pool for someone
    // else.
    if (Targets().active.Get() == texture.get()) Targets().active.Reset();
    Targets().free.emplace(std::make_tuple(texture->Width(), texture->Height(), texture->Depth()), texture);
}

// Drops the pool's references only; temporaries still handed out are not in the pool and stay with
// their holders.
void RenderTexture::ResetTemporaries() {
    Targets().free.clear();
}

}  // namespace Engine
