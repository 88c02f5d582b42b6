/*
 * Keeps values in arrival order in one vector whose used part may wrap past the end, so adding and
 * removing move indices instead of elements. Values go in at the tail and come out at the head,
 * and the vector is reallocated when it is full or trimmed. Operations that change the queue also
 * advance a version number, which the enumerator and the iterator compare with the one they
 * started from, so that a loop over a changed queue throws instead of reading shifted slots.
 */
#pragma once
// A first-in-first-out queue over a circular buffer, as the message boxes keep their requests.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace Vorlane::UI {

// T must be default constructible, because free slots hold T{}, and Contains also needs
// operator==.
template <class T>
class ViewsQueue {
public:
    ViewsQueue() = default;
    explicit ViewsQueue(int capacity) {
        if (capacity < 0) throw std::invalid_argument("capacity");
        _array.resize(static_cast<size_t>(capacity));
    }
    template <class Collection>
    explicit ViewsQueue(const Collection& items) {
        for (const auto& item : items) Enqueue(item);
    }

    int Count() const { return _size; }
    int Capacity() const { return static_cast<int>(_array.size()); }

    void Enqueue(T item) {
        // A full buffer grows before the write, which also keeps the modulo below from dividing by
        // zero at capacity 0. Capacities run 0, 4, 8, 16 when starting empty; a full buffer of 1
        // grows to 5.
        if (_size == Capacity()) SetCapacity(std::max(_size * 2, _size + 4));
        _array[static_cast<size_t>(_tail)] = std::move(item);
        _tail = (_tail + 1) % Capacity();
        ++_size;
        ++_version;
    }

    T Dequeue() {
        if (_size == 0) throw std::logic_error("Queue empty.");
        T item = std::move(_array[static_cast<size_t>(_head)]);
        // Overwriting the slot drops whatever the moved-from value still holds, rather than
        // keeping it until the slot is reused.
        _array[static_cast<size_t>(_head)] = T{};
        _head = (_head + 1) % Capacity();
        --_size;
        ++_version;
        return item;
    }
    bool TryDequeue(T& result) {
        if (_size == 0) {
            result = T{};
            return false;
        }
        result = Dequeue();
        return true;
    }

    // The reference points into the buffer, so a later Enqueue that grows it, or a Dequeue, makes
    // it stale.
    const T& Peek() const {
        if (_size == 0) throw std::logic_error("Queue empty.");
        return _array[static_cast<size_t>(_head)];
    }
    T Peek(T defaultValue) const { return _size == 0 ? defaultValue : _array[static_cast<size_t>(_head)]; }
    const T& PeekLast() const {
        if (_size == 0) throw std::logic_error("Queue empty.");
        return _array[static_cast<size_t>(LastIndex())];
    }
    T PeekLast(T defaultValue) const {
        return _size == 0 ? defaultValue : _array[static_cast<size_t>(LastIndex())];
    }
    bool TryPeek(T& result) const { return TryPeek(result, 0); }
    // The offset counts from the head, 0 being the next value out. With capacity 4 and head 3,
    // offset 1 reads slot (3 + 1) % 4 = 0.
    bool TryPeek(T& result, int offset) const {
        if (offset < 0 || offset >= _size) {
            result = T{};
            return false;
        }
        result = _array[static_cast<size_t>((_head + offset) % Capacity())];
        return true;
    }

    bool Contains(const T& item) const {
        for (int i = 0; i < _size; ++i)
            if (_array[static_cast<size_t>((_head + i) % Capacity())] == item) return true;
        return false;
    }

    // Resets the used slots to release their values but keeps the capacity.
    void Clear() {
        for (int i = 0; i < _size; ++i) _array[static_cast<size_t>((_head + i) % Capacity())] = T{};
        _head = _tail = _size = 0;
        ++_version;
    }

    std::vector<T> ToArray() const {
        std::vector<T> out;
        out.reserve(static_cast<size_t>(_size));
        for (int i = 0; i < _size; ++i) out.push_back(_array[static_cast<size_t>((_head + i) % Capacity())]);
        return out;
    }
    // The target is never enlarged: with 3 values queued, a target of 5 and index 3 leave room for
    // 2, so it throws before writing anything.
    void CopyTo(std::vector<T>& target, int index) const {
        if (index < 0 || index > static_cast<int>(target.size())) throw std::out_of_range("arrayIndex");
        if (static_cast<int>(target.size()) - index < _size) throw std::invalid_argument("not enough room");
        for (int i = 0; i < _size; ++i)
            target[static_cast<size_t>(index + i)] = _array[static_cast<size_t>((_head + i) % Capacity())];
    }

    void TrimExcess() {
        // Reallocates when under about 90% is used: at capacity 10 the limit is 9, so 8 values
        // shrink it to 8 while 9 leave it alone.
        if (_size < static_cast<int>(Capacity() * 0.9)) SetCapacity(_size);
    }

    // Head to tail; a change of the queue after the enumeration began makes the next step fail.
    class Enumerator {
    public:
        explicit Enumerator(const ViewsQueue* q) : _q(q), _version(q->_version) {}
        bool MoveNext() {
            if (_version != _q->_version)
                throw std::logic_error("Collection was modified; enumeration operation may not execute.");
            if (_index == -2) return false;
            ++_index;
            if (_index == _q->_size) {
                _index = -2;
                return false;
            }
            return true;
        }
        const T& Current() const {
            if (_index == -1) throw std::logic_error("Enumeration has not started.");
            if (_index == -2) throw std::logic_error("Enumeration already finished.");
            return _q->_array[static_cast<size_t>((_q->_head + _index) % _q->Capacity())];
        }
        void Reset() {
            if (_version != _q->_version)
                throw std::logic_error("Collection was modified; enumeration operation may not execute.");
            _index = -1;
        }

    private:
        const ViewsQueue* _q;
        int _version;
        // -1 means before the first value and -2 past the last; other values are offsets from the
        // head.
        int _index = -1;
    };
    Enumerator GetEnumerator() const { return Enumerator(this); }

    // Range-for support, head to tail.
    class Iterator {
    public:
        Iterator(const ViewsQueue* q, int i) : _q(q), _i(i), _version(q->_version) {}
        const T& operator*() const {
            if (_version != _q->_version)
                throw std::logic_error("Collection was modified; enumeration operation may not execute.");
            return _q->_array[static_cast<size_t>((_q->_head + _i) % _q->Capacity())];
        }
        Iterator& operator++() {
            if (_version != _q->_version)
                throw std::logic_error("Collection was modified; enumeration operation may not execute.");
            ++_i;
            return *this;
        }
        // Compares positions alone; a changed queue is detected by the dereference or the
        // increment.
        bool operator!=(const Iterator& o) const { return _i != o._i; }

    private:
        const ViewsQueue* _q;
        int _i;
        int _version;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, _size); }

private:
    // Needs a non-empty queue. Adding the capacity keeps the sum from going negative: tail 0 at
    // capacity 4 gives slot 3.
    int LastIndex() const { return (_tail - 1 + Capacity()) % Capacity(); }
    // The capacity must be at least _size. Values are laid out again from slot 0, which removes
    // any wrap.
    void SetCapacity(int capacity) {
        std::vector<T> next(static_cast<size_t>(capacity));
        for (int i = 0; i < _size; ++i)
            next[static_cast<size_t>(i)] = std::move(_array[static_cast<size_t>((_head + i) % Capacity())]);
        _array = std::move(next);
        _head = 0;
        // An exactly full buffer has its next write position back at slot 0.
        _tail = (_size == capacity) ? 0 : _size;
        ++_version;
    }

    std::vector<T> _array;
    int _head = 0;
    int _tail = 0;
    // Head and tail are equal both when the queue is empty and when it is full, so this count
    // tells the two apart.
    int _size = 0;
    int _version = 0;
};

}  // namespace Vorlane::UI
