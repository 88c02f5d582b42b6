/*
 * Gives each object its own life block and the next process-wide id, and marks the block dead on
 * destruction.
 */
#include "engine/core/object.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Object::Object() : _life(std::make_shared<LifeBlock>()), _id(g_nextId++) {}

Object::~Object() {
    _life->MarkDead();
}

}  // namespace Engine
