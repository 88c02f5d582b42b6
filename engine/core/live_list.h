#pragma once
// The enabled instances of a component kind that an engine system steps each frame, in the order
// they were enabled. Safe to change while it is walked: an instance removed during a walk is
// skipped, one added waits for the next walk.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace Engine::detail {

template <class T>
class LiveList {
public:
    void Add(T* item) { _items.push_back(item); }
    void Remove(T* item) {
        auto it = std::find(_items.begin(), _items.end(), item);
        if (it == _items.end()) return;
        if (_walking > 0) {
            *it = nullptr;
            _holes = true;
        } else {
            _items.erase(it);
        }
    }
    template <class F>
    void ForEach(F&& f) {
        ++_walking;
        const std::size_t count = _items.size();
        for (std::size_t i = 0; i < count; ++i)
            if (T* item = _items[i]) f(item);
        if (--_walking == 0 && _holes) {
            _holes = false;
            _items.erase(std::remove(_items.begin(), _items.end(), nullptr), _items.end());
        }
    }

private:
    std::vector<T*> _items;
    int _walking = 0;
    bool _holes = false;
};

}  // namespace Engine::detail
