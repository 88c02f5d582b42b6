#pragma once
// A tree of axis-aligned boxes over a fruit's pieces, built once at load so that a removal step only
// visits the boxes near the touched point. Items are grouped five at a time in list order, with no
// spatial sorting: locality comes from the triangle order of the source mesh. The tree only
// references its items; it owns its nodes and never changes after it is built.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace Tablewise::FruitPeel {

class IChunk;

class IChunkItem {
public:
    virtual ~IChunkItem() = default;
    virtual Engine::Vector3 Center() const = 0;
    // Grows the node's box so that it covers this item.
    virtual void AddTo(IChunk& chunk) const = 0;
    virtual bool IsOverlapping(Engine::Vector3 point) const = 0;
    virtual bool IsOverlapping(Engine::Vector3 point, float range) const = 0;
};

class IChunk : public IChunkItem {
public:
    virtual void Encapsulate(Engine::Vector3 point) = 0;
    virtual void Encapsulate(const Engine::Bounds& bounds) = 0;
};

template <class T>
class Chunk : public IChunk {
public:
    using Action = std::function<void(T*)>;

    explicit Chunk(Engine::Vector3 point) : _bounds(point, {0, 0, 0}) {}

    const Engine::Bounds& Bounds() const { return _bounds; }
    void SetBounds(const Engine::Bounds& bounds) { _bounds = bounds; }
    const std::vector<T*>& Items() const { return _items; }

    void Encapsulate(Engine::Vector3 point) override { _bounds.Encapsulate(point); }
    void Encapsulate(const Engine::Bounds& bounds) override { _bounds.Encapsulate(bounds); }
    Engine::Vector3 Center() const override { return _bounds.center; }
    void AddTo(IChunk& parent) const override { parent.Encapsulate(_bounds); }
    // The node's own box, faces included.
    bool IsOverlapping(Engine::Vector3 p) const override {
        Engine::Vector3 lo = _bounds.Min(), hi = _bounds.Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // The test box is the node's box with its half-size counted twice, grown by the range.
    bool IsOverlapping(Engine::Vector3 p, float r) const override {
        const Engine::Vector3 c = _bounds.center, e = _bounds.extents;
        for (int i = 0; i < 3; ++i)
            if (!(c[i] - 2 * e[i] - r <= p[i] && p[i] <= c[i] + 2 * e[i] + r)) return false;
        return true;
    }
    // The cube of half-size r around p holds the whole doubled box.
    bool IsInBounded(Engine::Vector3 p, float r) const {
        const Engine::Vector3 c = _bounds.center, e = _bounds.extents;
        for (int i = 0; i < 3; ++i)
            if (!(p[i] - r <= c[i] - 2 * e[i] && c[i] + 2 * e[i] <= p[i] + r)) return false;
        return true;
    }

    // Items are a set: adding one twice keeps the first place.
    virtual void Add(T* item) {
        if (std::find(_items.begin(), _items.end(), item) == _items.end()) _items.push_back(item);
        item->AddTo(*this);
    }

    virtual void Apply(Engine::Vector3 center, float range, const Action& action, bool forcedAddAll) const {
        if (forcedAddAll || IsInBounded(center, range)) {
            for (T* item : _items) action(item);
            return;
        }
        for (T* item : _items)
            if (item->IsOverlapping(center, range)) action(item);
    }

private:
    Engine::Bounds _bounds;
    std::vector<T*> _items;
};

template <class T>
class Collection : public Chunk<T> {
public:
    using typename Chunk<T>::Action;
    using Chunk<T>::Chunk;
    using Chunk<T>::Add;

    const std::vector<std::shared_ptr<Chunk<T>>>& Chunks() const { return _chunks; }

    void Add(std::shared_ptr<Chunk<T>> chunk) {
        if (std::find(_chunks.begin(), _chunks.end(), chunk) == _chunks.end()) _chunks.push_back(chunk);
        chunk->AddTo(*this);
    }

    void Apply(Engine::Vector3 center, float range, const Action& action, bool forcedAddAll) const override {
        if (forcedAddAll || this->IsInBounded(center, range)) {
            for (const auto& child : _chunks) child->Apply(center, range, action, true);
            return;
        }
        for (const auto& child : _chunks)
            if (child->IsOverlapping(center, range)) child->Apply(center, range, action, false);
    }

private:
    std::vector<std::shared_ptr<Chunk<T>>> _chunks;
};

struct FastChunk {
    static constexpr int ChunkSize = 5;

    // A list whose only element is the root; an empty list gives one empty root at the origin, which
    // hands nothing to any query.
    template <class T>
    static std::vector<std::shared_ptr<Chunk<T>>> Generate(const std::vector<T*>& pieces) {
        auto top = CollapseChunks(CreateChunkList(pieces), 2147483647);
        if (top.empty()) top.push_back(std::make_shared<Collection<T>>(Engine::Vector3{0, 0, 0}));
        return top;
    }

    template <class T>
    static std::vector<std::shared_ptr<Chunk<T>>> CreateChunkList(const std::vector<T*>& pieces) {
        std::vector<std::shared_ptr<Chunk<T>>> leaves;
        leaves.reserve((pieces.size() + ChunkSize - 1) / ChunkSize);
        std::shared_ptr<Chunk<T>> current;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i % ChunkSize == 0) current = std::make_shared<Chunk<T>>(pieces[i]->Center());
            current->Add(pieces[i]);
            if (i % ChunkSize == ChunkSize - 1) {
                leaves.push_back(current);
                current.reset();
            }
        }
        if (current) leaves.push_back(current);
        return leaves;
    }

    // Groups each level five by five into collections until a pass leaves at most one node or the
    // passes reach maxIterations; at least one pass runs, so the top is always made of collections.
    template <class T>
    static std::vector<std::shared_ptr<Chunk<T>>> CollapseChunks(std::vector<std::shared_ptr<Chunk<T>>> chunks,
                                                                 int maxIterations) {
        if (maxIterations <= 0) return chunks;
        int passes = 0;
        do {
            std::vector<std::shared_ptr<Chunk<T>>> next;
            next.reserve((chunks.size() + ChunkSize - 1) / ChunkSize);
            std::shared_ptr<Collection<T>> current;
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                if (i % ChunkSize == 0) {
                    current = std::make_shared<Collection<T>>(chunks[i]->Center());
                    next.push_back(current);
                }
                current->Add(chunks[i]);
            }
            chunks = std::move(next);
            ++passes;
        } while (chunks.size() > 1 && passes < maxIterations);
        return chunks;
    }
};

}  // namespace Tablewise::FruitPeel
