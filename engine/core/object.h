#pragma once
// Base of everything that lives in a scene, and Ref<T>, the one safe way to keep a reference to it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

namespace detail {
struct PromiseBase;
}
struct CancellationState;

// Shared between an object and every handle to it; outlives the object.
struct LifeBlock {
    bool alive = true;
    // Rises each time an object is marked dead, over the process, so that code holding many
    // references may skip looking at them while it has not moved.
    static inline std::atomic<std::uint64_t> deaths{0};
    void MarkDead() {
        if (!alive) return;
        alive = false;
        deaths.fetch_add(1, std::memory_order_relaxed);
    }
    // Set while a deferred destroy of the object is queued, so that queueing twice is cheap to refuse.
    bool destroyQueued = false;
    // Owner-bound coroutines; they are cancelled when the owner goes.
    std::vector<detail::PromiseBase*> boundPromises;
    // Cancelled when the owner is destroyed; made on first request.
    std::shared_ptr<CancellationState> lifetimeToken;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    virtual const std::string& Name() const = 0;
    // False from the moment a teardown marks the object dead.
    bool IsAlive() const { return _life->alive; }
    const std::shared_ptr<LifeBlock>& Life() const { return _life; }
    std::uint64_t InstanceId() const { return _id; }

protected:
    Object();

private:
    std::shared_ptr<LifeBlock> _life;
    std::uint64_t _id;
};

// Reads as empty once its target is destroyed (the teardown marks it dead).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _ptr(target) {
        if (target) _life = target->Life();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : _life(other.LifeBlockPtr()), _ptr(other.Get()) {
        if (!_ptr) _life.reset();
    }

    T* Get() const { return (_ptr && _life->alive) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    // True when the handle once pointed at something (even if it is gone now).
    bool WasSet() const { return _ptr != nullptr; }
    void Reset() {
        _ptr = nullptr;
        _life.reset();
    }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    const std::shared_ptr<LifeBlock>& LifeBlockPtr() const { return _life; }

    // Same target: the same address and the same life, so a handle to a dead object never equals one
    // to a newer object that took its address.
    friend bool operator==(const Ref& a, const Ref& b) { return a._ptr == b._ptr && a._life == b._life; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    std::shared_ptr<LifeBlock> _life;
    T* _ptr = nullptr;
};

}  // namespace Engine
