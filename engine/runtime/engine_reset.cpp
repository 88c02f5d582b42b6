/*
 * Keeps the reset hooks in one list that outlives any engine context and runs them in the order
 * they were added.
 */
#include "engine/runtime/engine_reset.h"

#include <vector>

namespace Engine {

namespace {
std::vector<std::function<void()>>& Hooks() {
    static auto* hooks = new std::vector<std::function<void()>>();
    return *hooks;
}
}  // namespace

void AddResetHook(std::function<void()> hook) {
    Hooks().push_back(std::move(hook));
}

void detail::RunResetHooks() {
    for (auto& hook : Hooks()) hook();
}

}  // namespace Engine
