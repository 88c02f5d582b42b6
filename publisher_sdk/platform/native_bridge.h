#pragma once
// Messages from the native side to scene objects by name: the platform side (or a test) calls
// Send(object, method, argument). Only handlers registered for that object and method are reached;
// anything else is logged and dropped, never looked up any other way.
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "engine/core/object.h"

namespace Qez::Platform {

class NativeBridge {
public:
    using Handler = std::function<void(const std::string&)>;

    // Registers a handler owned by `owner`: it goes when the owner does, or with Unregister(owner).
    static void Register(const std::string& object, const std::string& method, Engine::Object* owner,
                         Handler handler);
    static void Unregister(Engine::Object* owner);
    // Runs the registered handler; false (and a warning) when there is none. A handler that throws is
    // logged and the message dropped.
    static bool Send(const std::string& object, const std::string& method, const std::string& argument);
};

}  // namespace Qez::Platform
