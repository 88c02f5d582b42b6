#pragma once
// The program's own start-up on a test world, and the look-ups the app's tests share.
#include <memory>
#include <string>

#include "app/desktop.h"
#include "engine/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/device_info.h"
#include "engine/render/camera.h"
#include "shell/gameplay/gameplay_page.h"
#include "shell/services/connection_listener.h"
#include "ui/views/base_page.h"

namespace AppTest {

// Starts the game as the program does, its data in `dataPath`, on a desktop whose local network
// reaches nothing: the connection probe goes to an address nobody answers.
inline void StartShippedGame(const std::string& dataPath) {
    Engine::Application::Describe(Tablewise::App::Description());
    Engine::Application::SetPersistentDataPath(dataPath);
    auto device = std::make_shared<Engine::ScriptedDeviceInfo>();
    device->mobilePlatform = false;
    device->screenDpi = 160;
    Engine::DeviceInfo::SetInstance(device);
    Tablewise::ConnectionListener::SetProbeUrl("https://127.0.0.1:1/");
    Tablewise::App::RegisterGame();
    Engine::Boot();
}

inline GamePlayPage* Page() {
    return Vorlane::UI::BasePage::GetPage<GamePlayPage>();
}
inline bool Playing() {
    return Vorlane::UI::BasePage::IsOpened<GamePlayPage>() && Page()->State() == GamePlayPage::LevelState::Playing;
}

// The screen point (bottom-left origin) of an object, through the highest camera that draws its layer.
inline Engine::Vector2 ScreenPointOf(const Engine::GameObject* go) {
    Engine::Camera* camera = nullptr;
    for (Engine::Camera* c : Engine::Camera::ByDepth())
        if (c->CullingMask() & (1u << go->Layer())) camera = c;
    Engine::Vector3 p = camera->WorldToScreen(go->GetTransform()->Position());
    return {p.x, p.y};
}

}  // namespace AppTest
