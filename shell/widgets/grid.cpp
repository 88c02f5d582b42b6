/*
 * Lays elements out row by row in the x-z plane, centred within a box collider's bounds. Init
 * stores the layout and two edges, then Add places each element relative to the one before it, so
 * call order is cell order. The row count affects only the centring.
 */
#include "shell/widgets/grid.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/collider.h"

namespace Tablewise {

void Grid::Init(std::int32_t countInRow, std::int32_t countInCol, float widthIndent, float heightIndent) {
    _countInRow = countInRow;
    _countInCol = countInCol;
    _widthIndent = widthIndent;
    _heightIndent = heightIndent;
    Engine::Vector3 size = Bounds().Size();
    _minX = -size.x / 2;
    _maxZ = size.z / 2;
}

void Grid::Add(Vorlane::UI::Element* element) {
    if (!element) return;
    if (_countInRow <= 0) {
        Engine::Log::Error("[Grid] Add needs Init first: the grid has no row length.", this);
        return;
    }
    Engine::Vector3 bounds = Bounds().Size();
    const float W = bounds.x, D = bounds.z;
    Engine::Vector2 itemSize = element->Size();
    const float w = itemSize.x, d = itemSize.y;
    // Half the width left over: 10 wide with four items of 2 and gaps of 0.5 leaves 0.5, so the
    // margin is 0.25 and the first centre is at 0.25 - 5 + 1 = -3.75.
    const float margin = (W - w * _countInRow - _widthIndent * (_countInRow - 1)) / 2;
    const auto n = static_cast<std::int32_t>(_items.size());

    element->SetParent(GetTransform());
    Engine::Vector3 position;
    Vorlane::UI::Element* previous = n > 0 ? _items.back().Get() : nullptr;
    if (n == 0 || !previous) {
        position = {margin + _minX + w / 2, 0,
                    _maxZ - d / 2 - (D - d * _countInCol - _heightIndent * (_countInCol - 1)) / 2};
    } else if (n % _countInRow == 0) {
        // With four in a row, the fifth item (n = 4) lands here, one item depth and one gap
        // further down z.
        position = {margin + _minX + w / 2, 0, previous->LocalPosition().z - d - _heightIndent};
    } else {
        position = {previous->MaxX() + _widthIndent + w / 2, 0, previous->LocalPosition().z};
    }
    element->SetLocalPosition(position);
    _items.emplace_back(element);
}

void Grid::Clear() {
    for (const auto& item : _items)
        if (item) Engine::Destroy(item->GetGameObject());
    _items.clear();
    // Makes Add refuse elements until Init is called again.
    _countInRow = 0;
}

Engine::BoxCollider* Grid::Collider3d() {
    if (!_colliderLooked) {
        _collider3d = GetComponent<Engine::BoxCollider>();
        _colliderLooked = true;
    }
    return _collider3d.Get();
}

Engine::Bounds Grid::Bounds() {
    Engine::BoxCollider* collider = Collider3d();
    // Without a collider the size is zero, so Init puts both edges at 0.
    return collider ? collider->WorldBounds() : Engine::Bounds(Position(), {0, 0, 0});
}

}  // namespace Tablewise
