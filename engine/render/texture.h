#pragma once
// Textures. Texture2D keeps its pixels on the CPU (row 0 at the bottom, RGBA, 8 bits a channel); the
// backend uploads them on Apply. Render textures are drawn into by cameras and read back into a
// Texture2D with ReadPixels.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Engine {

enum class TextureFormat { RGBA32, ARGB32, RGB24, Alpha8 };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

class Texture : public Object {
public:
    const std::string& Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int Width() const { return _width; }
    int Height() const { return _height; }
    Vector2 Size() const { return {static_cast<float>(_width), static_cast<float>(_height)}; }
    Engine::FilterMode FilterMode() const { return _filter; }
    void SetFilterMode(Engine::FilterMode mode) { _filter = mode; }
    TextureWrapMode WrapMode() const { return _wrap; }
    void SetWrapMode(TextureWrapMode mode) { _wrap = mode; }
    // Rises whenever the backend must upload the texture again.
    std::uint64_t Version() const { return _version; }

    ~Texture() override;

protected:
    Texture(int width, int height);
    std::string _name;
    int _width = 0;
    int _height = 0;
    Engine::FilterMode _filter = Engine::FilterMode::Bilinear;
    TextureWrapMode _wrap = TextureWrapMode::Repeat;
    std::uint64_t _version = 1;
};

class RenderTexture;

class Texture2D : public Texture {
public:
    // Sizes below 1 are raised to 1. The pixels start transparent black.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
    static std::shared_ptr<Texture2D> Create(int width, int height,
                                             TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = false);
    // A texture from an image file under the assets folder ("Sprites/Wall" reads Sprites/Wall.png, or
    // the path as given when it has an extension); none when it is missing or cannot be decoded.
    static std::shared_ptr<Texture2D> Load(const std::string& assetPath);

    TextureFormat Format() const { return _format; }
    bool MipChain() const { return _mipChain; }

    // Pixel reads and writes; coordinates outside the texture are clamped for reads and ignored for
    // writes. Writes show after Apply.
    Color32 GetPixel32(int x, int y) const;
    Engine::Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    Engine::Color GetPixelBilinear(float u, float v) const;
    void SetPixel32(int x, int y, Color32 color);
    void SetPixel(int x, int y, Engine::Color color) { SetPixel32(x, y, Color32::From(color)); }
    const std::vector<Color32>& GetPixels32() const { return _pixels; }
    std::vector<Engine::Color> GetPixels() const;
    // The whole texture; the vector must hold width × height pixels (else an error is logged).
    void SetPixels32(const std::vector<Color32>& pixels);
    void SetPixels(const std::vector<Engine::Color>& pixels);
    void SetPixels32(int x, int y, int blockWidth, int blockHeight, const std::vector<Color32>& pixels);
    // Raw bytes in the texture's own layout (RGBA32: r, g, b, a per pixel, rows bottom first).
    bool LoadRawTextureData(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> GetRawTextureData() const;
    void Fill(Color32 color);

    // Hands the pixels to the backend.
    void Apply();
    // Pixels written since the last Apply.
    bool HasPendingWrites() const { return _pending; }
    int ApplyCount() const { return _applyCount; }

    // New size; the pixels are cleared.
    void Reinitialize(int width, int height);

    // Decodes PNG or JPEG bytes into this texture (its size follows the image).
    bool LoadImage(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> EncodeToPng() const;

    // Copies a rectangle of the active render target (the active render texture, or the screen when
    // none is active) into this texture at (destX, destY). Call Apply to upload.
    void ReadPixels(Rect source, int destX, int destY);

private:
    TextureFormat _format;
    bool _mipChain;
    std::vector<Color32> _pixels;
    bool _pending = false;
    int _applyCount = 0;
};

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24, TextureFormat format = TextureFormat::ARGB32);
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 24,
                                                 TextureFormat format = TextureFormat::ARGB32);
    ~RenderTexture() override;

    int Depth() const { return _depth; }
    TextureFormat Format() const { return _format; }
    // Backends make their surface on first use; Create makes it at once.
    void Create();
    void Release();
    bool IsCreated() const { return _created; }

    // The render target that ReadPixels reads from; none means the screen.
    static RenderTexture* Active();
    static void SetActive(RenderTexture* target);

    // A render texture from a pool of released ones of the same size and depth.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 24);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    static void ResetTemporaries();

private:
    int _depth;
    TextureFormat _format;
    bool _created = false;
};

}  // namespace Engine
