#pragma once
// The component that stands for a scene: a scene holds one (the first found wins when it holds more).
namespace Vorlane::SceneManagement {

template <class TData = void>
class ISceneComponent;

// The marker every scene component carries.
template <>
class ISceneComponent<void> {
public:
    virtual ~ISceneComponent() = default;
};

// A scene component that is handed data before its scene goes live.
template <class TData>
class ISceneComponent : public virtual ISceneComponent<void> {
public:
    virtual void SetData(TData data) = 0;
};

}  // namespace Vorlane::SceneManagement
