#pragma once
// Sprites packed into one texture and looked up by name: many small pictures drawn from a single
// texture, so they can share one material and batch.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Engine {

class Sprite;
class Texture2D;

class SpriteAtlas : public Object {
public:
    // One picture to pack: the whole of `texture`, shown with this pivot and scale.
    struct Entry {
        std::string name;
        std::shared_ptr<Texture2D> texture;
        Vector2 pivot{0.5f, 0.5f};
        float pixelsPerUnit = 100.0f;
    };

    // Packs the pictures into one texture whose sides are powers of two no larger than `maxSize`,
    // with `padding` transparent pixels around each. None, with an error logged, when a picture has
    // no name or no texture, a name comes twice, or the pictures do not fit.
    static std::shared_ptr<SpriteAtlas> Pack(std::string name, const std::vector<Entry>& entries,
                                             int padding = 2, int maxSize = 4096);

    const std::string& Name() const override { return _name; }
    const std::shared_ptr<Texture2D>& GetTexture() const { return _texture; }
    int SpriteCount() const { return static_cast<int>(_placed.size()); }

    // A new sprite, named like the picture, over its place in the texture; none for a name the atlas
    // does not hold. Each call makes another sprite, so callers that ask often keep theirs.
    std::shared_ptr<Sprite> GetSprite(const std::string& name) const;

    struct Placed {
        Rect rect;
        Vector2 pivot;
        float pixelsPerUnit = 100.0f;
    };
    SpriteAtlas(std::string name, std::shared_ptr<Texture2D> texture,
                std::unordered_map<std::string, Placed> placed);

private:
    std::string _name;
    std::shared_ptr<Texture2D> _texture;
    std::unordered_map<std::string, Placed> _placed;
};

}  // namespace Engine
