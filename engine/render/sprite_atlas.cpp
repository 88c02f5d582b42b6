/*
 * Copies many pictures into one power-of-two texture and hands out sprites that point into it.
 * Pack checks the entries, sorts them by size, tries widths until the shelf layout fits, then
 * copies the pixels and records each rectangle by name. GetSprite later builds a sprite from that
 * record. Sizes, spots and entries share one index, and sorting touches only a separate order
 * list.
 */
#include "engine/render/sprite_atlas.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace Engine {

namespace {

// Rounds up, so 70 gives 128 and 0 gives 1; the cap at 2^30 keeps the shift from overflowing an
// int.
int NextPowerOfTwo(long long value) {
    int size = 1;
    while (size < value && size < (1 << 30)) size <<= 1;
    return size;
}

struct Spot {
    int x = 0;
    int y = 0;
};

// Rows of pictures, tallest first, each row as high as its first picture; the height used, or -1 when
// a picture is wider than the texture.
int PackShelves(const std::vector<Vector2Int>& sizes, const std::vector<std::size_t>& order, int width,
                int padding, std::vector<Spot>& spots) {
    int x = padding;
    int y = padding;
    int rowHeight = 0;
    for (std::size_t i : order) {
        const Vector2Int size = sizes[i];
        if (size.x + 2 * padding > width) return -1;
        // At width 64 and padding 2, pictures of 30 by 20 and 28 by 20 land at x = 2 and x = 34
        // and fill the row exactly; a 10 by 8 one then opens a row at y = 24, and the height used
        // is 34.
        if (x + size.x + padding > width) {
            y += rowHeight + padding;
            x = padding;
            rowHeight = 0;
        }
        spots[i] = {x, y};
        x += size.x + padding;
        rowHeight = std::max(rowHeight, size.y);
    }
    return y + rowHeight + padding;
}

}  // namespace

SpriteAtlas::SpriteAtlas(std::string name, std::shared_ptr<Texture2D> texture,
                         std::unordered_map<std::string, Placed> placed)
    : _name(std::move(name)), _texture(std::move(texture)), _placed(std::move(placed)) {}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Pack(std::string name, const std::vector<Entry>& entries,
                                               int padding, int maxSize) {
    auto refuse = [&name](const std::string& why) {
        Log::Error("SpriteAtlas " + name + ": " + why);
        return std::shared_ptr<SpriteAtlas>();
    };
    padding = std::max(0, padding);
    std::unordered_set<std::string> names;
    std::vector<Vector2Int> sizes;
    long long area = 0;
    int widest = 1;
    for (const Entry& entry : entries) {
        if (entry.name.empty()) return refuse("a picture has no name");
        if (!entry.texture) return refuse("the picture " + entry.name + " has no texture");
        if (!names.insert(entry.name).second) return refuse("the name " + entry.name + " comes twice");
        const Vector2Int size{entry.texture->Width(), entry.texture->Height()};
        sizes.push_back(size);
        area += static_cast<long long>(size.x + padding) * (size.y + padding);
        widest = std::max(widest, size.x + 2 * padding);
    }

    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // PackShelves relies on tallest first, so that little height is wasted in a row. Being stable,
    // the sort leaves equal sizes in entry order.
    std::stable_sort(order.begin(), order.end(), [&sizes](std::size_t a, std::size_t b) {
        return sizes[a].y != sizes[b].y ? sizes[a].y > sizes[b].y : sizes[a].x > sizes[b].x;
    });

    // The narrowest power-of-two width whose packing is no taller than it is wide; at the largest
    // width, any height that fits.
    std::vector<Spot> spots(entries.size());
    // Starts at the larger of the widest padded picture and the side of a square with the total
    // area, since much narrower layouts would come out taller than wide.
    int width = NextPowerOfTwo(std::max<long long>(widest, static_cast<long long>(std::sqrt(area))));
    int height = -1;
    for (; width <= maxSize; width *= 2) {
        const int used = PackShelves(sizes, order, width, padding, spots);
        if (used < 0) continue;
        height = NextPowerOfTwo(used);
        // Leaving by break keeps width, height and spots from the same packing. If 64 needs 70
        // rows, height becomes 128 and the search goes on to 128.
        if (height <= width || width * 2 > maxSize) break;
    }
    // When even the first width exceeds maxSize the loop never runs and height is still -1.
    if (width > maxSize || height < 0 || height > maxSize)
        return refuse("the pictures do not fit in " + std::to_string(maxSize) + " by " +
                      std::to_string(maxSize) + " pixels");

    auto texture = Texture2D::Create(width, height);
    texture->SetName(name);
    std::unordered_map<std::string, Placed> placed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        texture->SetPixels32(spots[i].x, spots[i].y, sizes[i].x, sizes[i].y, entry.texture->GetPixels32());
        // The rectangle repeats the spot and size used for the pixel copy, so the two must change
        // together.
        placed.emplace(entry.name,
                       Placed{Rect(static_cast<float>(spots[i].x), static_cast<float>(spots[i].y),
                                   static_cast<float>(sizes[i].x), static_cast<float>(sizes[i].y)),
                              entry.pivot, entry.pixelsPerUnit});
    }
    texture->Apply();
    return std::make_shared<SpriteAtlas>(std::move(name), std::move(texture), std::move(placed));
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
    auto it = _placed.find(name);
    if (it == _placed.end()) return nullptr;
    auto sprite = Sprite::Create(_texture, it->second.rect, it->second.pivot, it->second.pixelsPerUnit);
    // Replaces the atlas texture's name, which the Sprite constructor took over.
    sprite->SetName(name);
    return sprite;
}

}  // namespace Engine
