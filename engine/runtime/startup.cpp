/*
 * Collects named hooks in the Context and runs those of one phase, sorted by order and then by
 * registration; a hook that throws is logged and the next one still runs.
 */
#include "engine/runtime/startup.h"

#include <algorithm>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/log.h"

namespace Engine {

namespace {
struct Entry {
    StartupPhase phase;
    int order;
    size_t sequence;
    std::string name;
    std::function<void()> hook;
};
struct StartupState {
    std::vector<Entry> entries;
    size_t sequence = 0;
};
std::vector<Entry>& Entries() {
    return Context::Get<StartupState>().entries;
}
}  // namespace

void Startup::Register(StartupPhase phase, int order, std::string name, std::function<void()> hook) {
    Entries().push_back({phase, order, Context::Get<StartupState>().sequence++, std::move(name), std::move(hook)});
}

void Startup::Run(StartupPhase phase) {
    std::vector<Entry> run;
    // Works on copies, so a hook may register further hooks without disturbing the loop; those are
    // not part of this run. Entries stay registered, so running the phase again calls them again.
    for (auto& e : Entries())
        if (e.phase == phase) run.push_back(e);
    std::stable_sort(run.begin(), run.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    for (auto& e : run) {
        try {
            e.hook();
        } catch (...) {
            Log::Exception(std::current_exception(), nullptr, "start-up hook " + e.name);
        }
    }
}

}  // namespace Engine
