#include "engine/core/context.h"

#include <cstdio>
#include <cstdlib>

namespace Engine {

namespace {
std::unique_ptr<Context>& CurrentSlot() {
    // Leaked on purpose: static destructors at exit must not tear the engine down under the app.
    static auto* current = new std::unique_ptr<Context>();
    return *current;
}
}  // namespace

Context::~Context() {
    // Last made first: a state made later may lean on one made before it.
    while (!_made.empty()) {
        Made last = std::move(_made.back());
        _made.pop_back();
        _slots[last.slot].store(nullptr, std::memory_order_release);
        last.held.reset();
    }
}

Context& Context::First() {
    static std::mutex first;
    std::lock_guard lock(first);
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<Context>();
    _current.store(slot.get(), std::memory_order_release);
    return *slot;
}

void Context::Recreate() {
    auto& slot = CurrentSlot();
    // The new context is in place before the old one dies, so a state that reaches for another while
    // it is destroyed finds a fresh one rather than a half-destroyed one.
    auto old = std::move(slot);
    slot = std::make_unique<Context>();
    _current.store(slot.get(), std::memory_order_release);
    old.reset();
}

std::size_t Context::NextSlot() {
    static std::atomic<std::size_t> next{0};
    std::size_t slot = next++;
    if (slot >= kMaxSlots) {
        std::fprintf(stderr, "The engine context has room for %zu states; raise kMaxSlots.\n", kMaxSlots);
        std::abort();
    }
    return slot;
}

}  // namespace Engine
