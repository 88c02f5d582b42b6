#pragma once
// The engine context: the one owner of every engine system's state. A system's state is made in the
// current context the first time the system asks for it, and goes when the context goes; a fresh
// engine is a new context, so no system keeps anything from the one before.
#include <cstddef>
#include <memory>
#include <vector>

namespace Engine {

class Context {
public:
    Context() = default;
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static Context& Current() { return _current ? *_current : First(); }
    // Makes a new, empty context current and destroys the old one (its states in the reverse order
    // of their making). The engine's reset calls this once every object is gone.
    static void Recreate();

    // The state of type S in the current context, made on first use.
    template <class S>
    static S& Get() {
        Context& c = Current();
        const std::size_t slot = SlotOf<S>();
        if (slot < c._slots.size() && c._slots[slot]) return *static_cast<S*>(c._slots[slot]);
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
    static inline Context* _current = nullptr;
    static std::size_t NextSlot();
    template <class S>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }
    template <class S>
    S& Make(std::size_t slot) {
        auto held = std::make_unique<HeldState<S>>();
        S* state = &held->state;
        if (_slots.size() <= slot) _slots.resize(slot + 1, nullptr);
        _slots[slot] = state;
        _made.push_back({slot, std::move(held)});
        return *state;
    }

    struct Made {
        std::size_t slot;
        std::unique_ptr<Held> held;
    };
    std::vector<void*> _slots;
    std::vector<Made> _made;
};

}  // namespace Engine
