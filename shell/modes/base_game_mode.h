#pragma once
// The base of every mini-game controller: the root scene component of its mode's scene. The gameplay
// page hands it the level's option index, starts play and waits for `Completed` (won) or `Defeat`
// (lost); it may pause, resume and skip the level, and lets the mode tidy up before the scene goes.
#include <memory>
#include <string>

#include "core/scenes/scene_component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/runtime/task.h"
#include "shell/modes/game_modes.h"

namespace Engine {
class Material;
class SpriteCamera;
class Texture;
}  // namespace Engine

namespace Tablewise {

class BaseGameMode : public Engine::Behaviour, public virtual Vorlane::SceneManagement::ISceneComponent<> {
public:
    Engine::Event<> Completed;
    Engine::Event<> Defeat;

    // Won or skipped.
    bool IsCompleted() const { return _isCompleted; }
    bool IsDefeat() const { return _isDefeat; }
    // The level's data could not make a playable level (logged by the mode); the page passes it over
    // as an entry that cannot be played.
    bool IsRefused() const { return _isRefused; }

    // The overridable operations, declared in their slot order.
protected:
    virtual Engine::Vector3 CameraPositionOffset() const { return {0.0f, 1.65f, 0.0f}; }
    virtual Engine::Vector3 CameraRotationOffset() const { return {10.0f, 0.0f, 0.0f}; }
    virtual float CameraZoom() const { return 1.0f; }

public:
    // Called with 0 <= optionIndex < the mode's OptionsCount, right after the scene became active.
    virtual void Load(int optionIndex) {}
    // Play begins: the level is visible.
    virtual void OnLoaded() {}

protected:
    // Raises `Completed` the first time only.
    virtual void Complete();
    // Raises `Defeat` on every call.
    virtual void OnDefeat();
    // Logs "[<tag>] Authoring error: <why>" once and marks the level refused: it is never won or lost.
    void RefuseLevel(const std::string& tag, const std::string& why);
    // Marks the level refused; its reason has been logged.
    void RefuseLevel() { _isRefused = true; }

public:
    // The mode's closing animation, played with the page's victory effects.
    virtual Engine::Task<> AnimateClose();

protected:
    // Completes after one frame; the camera stays where it is.
    virtual Engine::Task<> CameraMoveTo(float time);
    // Tweens the camera over 1.5 s (OutQuint) to the initial pose plus the offsets and the zoom to the
    // initial zoom minus CameraZoom. Completes at once without a camera.
    virtual Engine::Task<> CameraMoveFrom();

public:
    // Clears both flags.
    virtual Engine::Task<> UnloadAsync();
    // Marks the level completed without raising `Completed`.
    virtual Engine::Task<> SkipLevel();
    virtual void PauseGamePlay() {}
    virtual void ResumeGamePlay() {}

protected:
    BaseGameMode() = default;
    explicit BaseGameMode(Tablewise::GameModes mode) : GameMode(mode) {}

    // The mode's own wall material, else the one all modes share.
    const std::shared_ptr<Engine::Material>& WallMaterial() const;
    void SetWallMaterial(std::shared_ptr<Engine::Material> material) { _wallMaterial = std::move(material); }
    // The sprite camera of layer 0, looked up once and again whenever the kept one is gone; null when
    // no UI camera renders layer 0.
    Engine::SpriteCamera* Camera();

    // Makes the texture the wall material's main texture; none changes nothing. Without a material of
    // its own the mode changes the shared one, for every later mode that sets no texture.
    void SetWallTexture(std::shared_ptr<Engine::Texture> texture);
    // Records nothing; modes that pose their camera themselves fill the initial values.
    void SetInitialCameraValues() {}

    Tablewise::GameModes GameMode = Tablewise::GameModes::Fridge;
    Engine::Vector3 _initCameraPosition{0, 0, 0};
    Engine::Vector3 _initCameraRotation{0, 0, 0};
    float _initCameraZoom = 0;

private:
    std::shared_ptr<Engine::Material> _wallMaterial;
    Engine::Ref<Engine::SpriteCamera> _camera;
    bool _isCompleted = false;
    bool _isDefeat = false;
    bool _isRefused = false;
};

}  // namespace Tablewise
