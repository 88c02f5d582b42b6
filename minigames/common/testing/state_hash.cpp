/*
 * Folds values byte by byte into one running 64-bit hash, xor first and then multiply, as FNV-1a
 * does. Every overload ends in the integer or text form, and objects are walked parent first, so
 * the order of the calls and of the children is part of the result.
 */
#include "minigames/common/testing/state_hash.h"

#include <cmath>

namespace Tablewise::Minigames::Testing {

StateHash& StateHash::Add(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        _value ^= (value >> (i * 8)) & 0xFF;
        _value *= 1099511628211ull;
    }
    return *this;
}

StateHash& StateHash::Add(std::string_view text) {
    for (unsigned char c : text) {
        _value ^= c;
        _value *= 1099511628211ull;
    }
    // The length closes the text, so "ab" then "c" feeds different data from "a" then "bc".
    return Add(static_cast<std::uint64_t>(text.size()));
}

StateHash& StateHash::Add(float value, float quantum) {
    // With a quantum of 0.001, both 1.2341 and 1.2344 become 1234.
    auto q = static_cast<long long>(std::llround(static_cast<double>(value) / quantum));
    return Add(static_cast<std::uint64_t>(q));
}

StateHash& StateHash::Add(Engine::Vector3 value, float quantum) {
    return Add(value.x, quantum).Add(value.y, quantum).Add(value.z, quantum);
}

StateHash& StateHash::Add(const Engine::GameObject* object) {
    if (!object) return Add(std::uint64_t{0});
    const Engine::Transform* t = object->GetTransform();
    Add(object->Name()).Add(static_cast<std::uint64_t>(object->ActiveSelf()));
    Add(t->LocalPosition());
    // A rotation as the quaternion with w >= 0, so that q and -q hash alike.
    Engine::Quaternion q = t->LocalRotation();
    if (q.w < 0) q = -q;
    Add(q.x).Add(q.y).Add(q.z).Add(q.w);
    Add(t->LocalScale());
    // The child count goes in before the children, so that moving an object to another level of
    // the tree changes the data.
    Add(static_cast<std::uint64_t>(t->ChildCount()));
    for (const Engine::Transform* child : t->Children()) Add(child->GetGameObject());
    return *this;
}

StateHash& StateHash::Add(Engine::Scene scene) {
    for (const Engine::GameObject* root : scene.RootObjects()) Add(root);
    return *this;
}

}  // namespace Tablewise::Minigames::Testing
