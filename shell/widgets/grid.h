#pragma once
// Lays elements out in rows on its local x-z plane within the box of its 3D collider: x to the right,
// z from the far edge towards the near one. It owns what is added: Clear destroys it.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "ui/element.h"

namespace Engine {
class BoxCollider;
}

namespace Tablewise {

class Grid : public Vorlane::UI::Element {
public:
    void Init(std::int32_t countInRow, std::int32_t countInCol, float widthIndent, float heightIndent);
    // Parents the element to the grid, places it in the next cell and keeps it. Refused with an error
    // while the grid has no row length (before Init, or after Clear until the next Init).
    void Add(Vorlane::UI::Element* element);
    // Destroys every item's object and forgets the row length.
    void Clear();

    // The box collider on the grid's object, looked up once.
    Engine::BoxCollider* Collider3d();
    // The world bounds of that collider.
    Engine::Bounds Bounds() override;

    int Count() const { return static_cast<int>(_items.size()); }

private:
    std::vector<Engine::Ref<Vorlane::UI::Element>> _items;
    std::int32_t _countInRow = 0;
    std::int32_t _countInCol = 0;
    float _widthIndent = 0;
    float _heightIndent = 0;
    Engine::Ref<Engine::BoxCollider> _collider3d;
    bool _colliderLooked = false;
    float _minX = 0;
    float _maxZ = 0;
};

}  // namespace Tablewise
