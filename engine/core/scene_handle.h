#pragma once
#include <string>
#include <vector>

namespace Engine {

class GameObject;

// A value handle of a scene; invalid once the scene is unloaded.
class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : _handle(handle) {}

    bool IsValid() const;
    bool IsLoaded() const;
    const std::string& Name() const;
    const std::string& Path() const;
    int BuildIndex() const;
    int Handle() const { return _handle; }
    std::vector<GameObject*> RootObjects() const;
    int RootCount() const;

    friend bool operator==(const Scene& a, const Scene& b) { return a._handle == b._handle; }
    friend bool operator!=(const Scene& a, const Scene& b) { return a._handle != b._handle; }

private:
    int _handle = 0;
};

}  // namespace Engine
