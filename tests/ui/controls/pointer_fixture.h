#pragma once
// A test world with the input pipeline and one UI camera on layer 8 that maps world (x, y) to the
// screen pixel (540 + 100 x, 1170 + 100 y); the pointer is a scripted touch moved one frame at a time.
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics2d.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "ui/input/input_manager.h"
#include "ui/ui_cameras.h"

namespace UiTest {

constexpr int ControlLayer = 8;

class PointerFixture {
public:
    PointerFixture() {
        Script().UseDevice(Engine::ScriptedInput::Device::Touch);
        Vorlane::UI::InputManager::AfterSceneLoad();
        camera = MakeCamera("camera", ControlLayer, 0, Bit(ControlLayer));
    }
    static Engine::ScriptedInput& Script() { return Engine::Input::Script(); }
    static Engine::Vector2 ScreenOf(Engine::Vector2 world) { return {540 + 100 * world.x, 1170 + 100 * world.y}; }

    // Each step is one frame.
    void Press(Engine::Vector2 world) {
        Script().Press(ScreenOf(world));
        this->world.RunFrame();
    }
    void Move(Engine::Vector2 world) {
        Script().MoveTo(ScreenOf(world));
        this->world.RunFrame();
    }
    void Release() {
        Script().Release();
        this->world.RunFrame();
    }
    void Tap(Engine::Vector2 at) {
        Press(at);
        Move(at);
        Release();
    }

    // An object on the control layer at `at` with a 2D box collider of `size`, its components made
    // by `build` before their created callbacks run.
    template <class Build>
    static Engine::GameObject* Object(const char* name, Engine::Vector3 at, Engine::Vector2 size, Build build,
                                      Engine::Transform* parent = nullptr) {
        return Engine::Resources::Build(
            [&](Engine::Transform* p) {
                auto* go = Engine::GameObject::Create(name, p);
                go->SetLayer(ControlLayer);
                go->GetTransform()->SetPosition(at);
                go->AddComponent<Engine::BoxCollider2D>()->SetSize(size);
                build(go);
                return go;
            },
            parent);
    }

    Engine::Testing::TestWorld world;
    TestCamera camera;
};

}  // namespace UiTest
