#pragma once
// Hosts the timed routines of plain SDK objects, which have no scene object of their own.
#include "engine/runtime/routine.h"
#include "publisher_sdk/components/auto_singleton.h"

namespace Qez::Components {

class CoroutineRunner : public AutoSingletonBehaviour<CoroutineRunner> {
public:
    Engine::RoutineHandle Begin(Engine::Routine routine) { return StartRoutine(std::move(routine)); }
    void End(const Engine::RoutineHandle& handle) { StopRoutine(handle); }

protected:
    void OnSingletonCreate() override { KeepAcrossLoads(); }
};

}  // namespace Qez::Components
