#pragma once
// A list that raises Changed after every change of its contents, so that what shows the list (a scroll
// bar) can follow.
#include <algorithm>
#include <vector>

#include "engine/core/event.h"
#include "ui/exceptions.h"

namespace Vorlane::UI::Core {

template <class T>
class ObservableList {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    Engine::Event<> Changed;

    int Count() const { return static_cast<int>(_items.size()); }
    bool Empty() const { return _items.empty(); }
    const T& operator[](int index) const { return _items.at(Checked(index)); }
    void Set(int index, T value) {
        _items.at(Checked(index)) = std::move(value);
        Changed();
    }
    void Add(T value) {
        _items.push_back(std::move(value));
        Changed();
    }
    // 0 .. Count; any other index throws ArgumentOutOfRangeException.
    void Insert(int index, T value) {
        if (index < 0 || index > Count()) throw ArgumentOutOfRangeException("index");
        _items.insert(_items.begin() + index, std::move(value));
        Changed();
    }
    // False (and no event) when the value is not in the list.
    bool Remove(const T& value) {
        auto it = std::find(_items.begin(), _items.end(), value);
        if (it == _items.end()) return false;
        _items.erase(it);
        Changed();
        return true;
    }
    void RemoveAt(int index) {
        _items.erase(_items.begin() + Checked(index));
        Changed();
    }
    void Clear() {
        _items.clear();
        Changed();
    }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }

private:
    int Checked(int index) const {
        if (index < 0 || index >= Count()) throw ArgumentOutOfRangeException("index");
        return index;
    }
    std::vector<T> _items;
};

}  // namespace Vorlane::UI::Core
