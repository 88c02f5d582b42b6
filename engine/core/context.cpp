#include "engine/core/context.h"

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
        _slots[last.slot] = nullptr;
        last.held.reset();
    }
}

Context& Context::First() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<Context>();
    _current = slot.get();
    return *_current;
}

void Context::Recreate() {
    auto& slot = CurrentSlot();
    // The new context is in place before the old one dies, so a state that reaches for another while
    // it is destroyed finds a fresh one rather than a half-destroyed one.
    auto old = std::move(slot);
    slot = std::make_unique<Context>();
    _current = slot.get();
    old.reset();
}

std::size_t Context::NextSlot() {
    static std::size_t next = 0;
    return next++;
}

}  // namespace Engine
