#pragma once
// The engine context: the one owner of every engine system's state. A system's state is made in the
// current context the first time the system asks for it, and goes when the context goes; a fresh
// engine is a new context, so no system keeps anything from the one before.
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

class Context {
public:
    Context() = default;
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static Context& Current() {
        Context* c = _current.load(std::memory_order_acquire);
        return c ? *c : First();
    }
    // Makes a new, empty context current and destroys the old one (its states in the reverse order
    // of their making). The engine's reset calls this once every object is gone.
    static void Recreate();

    // The state of type S in the current context, made on first use. Safe from any thread (a few
    // states are reached by workers); the reset replaces the context only once the pool is idle.
    template <class S>
    static S& Get() {
        Context& c = Current();
        const std::size_t slot = SlotOf<S>();
        if (void* state = c._slots[slot].load(std::memory_order_acquire)) return *static_cast<S*>(state);
        return c.Make<S>(slot);
    }

private:
    struct Held {
        virtual ~Held() = default;
    };
    template <class S>
    struct HeldState final : Held {
        S state;
    };

    static Context& First();
    static inline std::atomic<Context*> _current{nullptr};
    // More than the engine has states; a slot past it stops the program (NextSlot).
    static constexpr std::size_t kMaxSlots = 256;
    static std::size_t NextSlot();
    template <class S>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }
    template <class S>
    S& Make(std::size_t slot) {
        // A state's constructor may ask for other states: the lock is the thread's own to take again.
        std::lock_guard lock(_making);
        if (void* state = _slots[slot].load(std::memory_order_acquire)) return *static_cast<S*>(state);
        auto held = std::make_unique<HeldState<S>>();
        S* state = &held->state;
        _made.push_back({slot, std::move(held)});
        _slots[slot].store(state, std::memory_order_release);
        return *state;
    }

    struct Made {
        std::size_t slot;
        std::unique_ptr<Held> held;
    };
    std::array<std::atomic<void*>, kMaxSlots> _slots{};
    std::vector<Made> _made;
    std::recursive_mutex _making;
};

}  // namespace Engine
