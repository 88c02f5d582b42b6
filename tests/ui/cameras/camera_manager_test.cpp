// The UI camera registry: depth order, the two layer rules, one camera per layer, render requests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "ui/cameras/camera_manager.h"
#include "ui/element.h"
#include "ui/ui_cameras.h"

using namespace Vorlane::UI;
using namespace UiTest;
using ::testing::ElementsAre;

namespace {

// The arguments of MakeCamera that matter here are layer, depth and culling mask; the objects sit
// on layers 8, 9 and 12 with depths 1, 10 and 5.
TEST(CameraManagerTest, CamerasByDepthAndTheTwoLayerRules) {
    Engine::Testing::TestWorld world;
    TestCamera page = MakeCamera("page", 8, 1, Bit(0) | Bit(8));
    TestCamera popup = MakeCamera("popup", 9, 10, Bit(9));
    TestCamera game = MakeCamera("game", 12, 5, Bit(0) | Bit(12));
    EXPECT_THAT(CameraManager::Cameras(), ElementsAre(popup.ui, game.ui, page.ui));

    // Culling-mask rule: the highest camera that renders layer 0.
    EXPECT_EQ(CameraManager::GetCamera(0, false), game.host);
    // Both page and game render layer 0; game wins with depth 5 over 1.
    EXPECT_EQ(CameraManager::GetSpriteCamera(0, false), game.sprite);
    EXPECT_EQ(CameraManager::GetCamera(8, false), page.host);
    EXPECT_EQ(CameraManager::GetCamera(3, false), nullptr);
    EXPECT_EQ(CameraManager::GetCamera(32 + 8, false), page.host);  // layer bits wrap at 32
    // Object-layer rule: the camera whose own object is on the layer.
    EXPECT_EQ(CameraManager::GetCamera(9, true), popup.host);
    // Page and game draw layer 0 but neither object is on it, so this rule finds nothing.
    EXPECT_EQ(CameraManager::GetCamera(0, true), nullptr);
    auto* object = Engine::GameObject::Create("thing");
    object->SetLayer(12);
    // An object stands for its layer: 12 is both where the game camera sits and a layer in its
    // mask, so the two rules agree.
    EXPECT_EQ(CameraManager::GetSpriteCamera(object, true), game.sprite);
    EXPECT_EQ(CameraManager::GetCamera(object, false), game.host);

    // Disabled cameras stay registered; destroyed ones leave.
    popup.host->SetEnabled(false);
    popup.ui->SetEnabled(false);
    EXPECT_EQ(CameraManager::Cameras().size(), 3u);
    Engine::DestroyImmediate(game.object);
    EXPECT_EQ(CameraManager::GetCamera(0, false), page.host);
    EXPECT_EQ(CameraManager::CameraOfLayer(12), nullptr);
}

TEST(CameraManagerTest, ASecondCameraOnALayerLeavesTheRegistryAsItWas) {
    Engine::Testing::TestWorld world;
    std::vector<std::string> events;
    // The events are logged to show that the refused camera raises none, neither on creation nor
    // on destruction.
    CameraManager::CameraAdded += [&](Engine::Camera* c) { events.push_back("+" + c->Name()); };
    CameraManager::CameraRemoved += [&](Engine::Camera* c) { events.push_back(c ? "-" + c->Name() : "-?"); };
    TestCamera first = MakeCamera("first", 8, 0, Engine::Camera::AllLayers);
    TestCamera second = MakeCamera("second", 8, 5, Engine::Camera::AllLayers);
    EXPECT_TRUE(world.Log().Contains(
        Engine::LogLevel::Error,
        "[CameraManager] Layer 8 already has the UI camera first; second is not registered"));
    EXPECT_THAT(CameraManager::Cameras(), ElementsAre(first.ui));
    EXPECT_EQ(CameraManager::CameraOfLayer(8), first.ui);
    // The second camera has the greater depth, yet it is not found: registration goes by who holds
    // the layer first.
    EXPECT_EQ(CameraManager::GetCamera(0, false), first.host);

    // The refused camera's end does not take the other one's entry with it.
    Engine::DestroyImmediate(second.object);
    EXPECT_EQ(CameraManager::CameraOfLayer(8), first.ui);
    EXPECT_EQ(CameraManager::GetCamera(8, true), first.host);
    Engine::DestroyImmediate(first.object);
    EXPECT_EQ(CameraManager::CameraOfLayer(8), nullptr);
    // Once the layer is free, a new camera takes it.
    TestCamera third = MakeCamera("third", 8, 0, Engine::Camera::AllLayers);
    EXPECT_EQ(CameraManager::CameraOfLayer(8), third.ui);
    // The removal handler gets a null camera when the first object is destroyed, hence the
    // question mark.
    EXPECT_THAT(events, ElementsAre("+first", "-?", "+third"));
}

TEST(CameraManagerTest, UiCameraChecksItsCamerasWhenEnabled) {
    Engine::Testing::TestWorld world;
    // The object has no camera beside the UICamera, which logs the error and switches itself off.
    auto* bare = Engine::GameObject::Create("bare")->AddComponent<UICamera>();
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error,
                                     "[UICamera] UICamera should only be attached to a camera."));
    EXPECT_FALSE(bare->Enabled());

    // The last argument asks for a perspective camera, which the default 2D raycast type does not
    // accept.
    TestCamera perspective = MakeCamera("persp", 9, 0, Engine::Camera::AllLayers, false);
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error,
                                     "[UICamera] Physics2D raycast only works with orthographic cameras."));
    EXPECT_FALSE(perspective.ui->Enabled());
    // Still registered, and a 3D raycast type is accepted on enable.
    EXPECT_EQ(CameraManager::CameraOfLayer(9), perspective.ui);
    world.Log().Clear();
    perspective.ui->SetRaycastType(RaycastType::Physics3D);
    perspective.ui->SetEnabled(true);
    EXPECT_TRUE(perspective.ui->Enabled());
    EXPECT_EQ(world.Log().CountAtLeast(Engine::LogLevel::Error), 0u);

    perspective.ui->AssignRaycastLayerMask(Bit(3) | Bit(4));
    perspective.host->SetCullingMask(Bit(4) | Bit(5));
    // The filtered mask is the overlap of {3, 4} and {4, 5}, so layer 4 alone is left.
    EXPECT_EQ(perspective.ui->FilteredMask(), Bit(4));
}

class RenderRequests : public ::testing::Test {
protected:
    RenderRequests() {
        // The settings are in place before a test creates its cameras, because the popup camera is
        // switched off at registration. The world member is built before this body runs.
        Engine::Resources::SetJson("Config/LayerManager", {{"_page", 8}, {"_popup", 9}, {"_messageBox", 10}});
        Engine::Resources::SetJson("DataAssets/Config", {{"_disableCameraWhenAllPopupsClosed", true}});
    }
    Engine::Testing::TestWorld world;
};

TEST_F(RenderRequests, ThePopupCameraDrawsOnlyWhileSomethingAsks) {
    TestCamera popup = MakeCamera("popup", 9, 10, Bit(9));
    TestCamera box = MakeCamera("box", 10, 20, Bit(10));
    TestCamera page = MakeCamera("page", 8, 0, Bit(8));
    EXPECT_FALSE(popup.host->Enabled());  // switched off at registration
    EXPECT_TRUE(box.host->Enabled());     // its switch is off

    // Just the addresses matter: they identify the owners of requests.
    int a = 0, b = 0;
    CameraManager::AddCameraRequest(&a, 9);
    EXPECT_TRUE(popup.host->Enabled());
    CameraManager::AddCameraRequest(&b, 9);
    CameraManager::AddCameraRequest(&b, 9);  // one owner counts once
    EXPECT_EQ(CameraManager::CameraRequestCount(9), 2);
    // One removal per owner: a leaves b's request standing, and b's single removal ends its two
    // calls.
    CameraManager::RemoveCameraRequest(&a, 9);
    EXPECT_TRUE(popup.host->Enabled());
    CameraManager::RemoveCameraRequest(&b, 9);
    EXPECT_FALSE(popup.host->Enabled());

    // The component form files the request under the component's layer.
    auto* view = Engine::GameObject::Create("view");
    view->SetLayer(9);
    auto* element = view->AddComponent<Element>();
    CameraManager::AddCameraRequest(element);
    EXPECT_TRUE(popup.host->Enabled());
    CameraManager::RemoveCameraRequest(element);
    EXPECT_FALSE(popup.host->Enabled());

    // Other layers take no requests; the message-box layer counts but switches nothing here.
    page.host->SetEnabled(false);
    CameraManager::AddCameraRequest(&a, 8);
    EXPECT_EQ(CameraManager::CameraRequestCount(8), 0);
    EXPECT_FALSE(page.host->Enabled());
    CameraManager::AddCameraRequest(&a, 10);
    CameraManager::RemoveCameraRequest(&a, 10);
    // The count fell back to zero, yet the camera stays on, unlike the popup one.
    EXPECT_TRUE(box.host->Enabled());
}

// No camera is created on layer 9, so adding and removing must cope with finding none to switch,
// and the count still returns to zero.
TEST_F(RenderRequests, ARequestWithoutAPopupCameraSwitchesNothing) {
    int owner = 0;
    CameraManager::AddCameraRequest(&owner, 9);
    CameraManager::RemoveCameraRequest(&owner, 9);
    EXPECT_EQ(CameraManager::CameraRequestCount(9), 0);
}

TEST(CameraManagerTest, WorldPositionsThroughTheLayersCamera) {
    Engine::Testing::TestWorld world;
    MakeCamera("page", 8, 0, Bit(8), true, {1, 2});
    // Pixel (540, 1170) is the middle of the 1080 x 2340 screen, so it maps to the camera's own
    // position (1, 2).
    Engine::Vector3 centre = CameraManager::GetWorldPosition(8, {540, 1170});
    EXPECT_NEAR(centre.x, 1, 1e-4f);
    EXPECT_NEAR(centre.y, 2, 1e-4f);
    Engine::Vector2 size = CameraManager::GetScreenSizeInWorldPoints(8);
    // The size is twice the world position of the far corner: (1 + 5.4, 2 + 11.7) gives 12.8 by
    // 27.4, where the visible area itself is 10.8 by 23.4.
    EXPECT_NEAR(size.x, 2 * (1 + 5.4f), 1e-3f);
    EXPECT_NEAR(size.y, 2 * (2 + 11.7f), 1e-3f);
    EXPECT_EQ(CameraManager::GetWorldPosition(3, {1, 1}), Engine::Vector3(0, 0, 0));
    EXPECT_TRUE(
        world.Log().Contains(Engine::LogLevel::Error, "[CameraManager] No UI camera renders layer 3"));
}

}  // namespace
