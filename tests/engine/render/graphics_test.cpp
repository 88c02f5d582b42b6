/*
 * Builds small scenes and checks which renderers a view draws and in what order. CollectDraws
 * gives the sorted list directly; Graphics::Draw, a frame run with cameras in the scene, and
 * DrawCamera send views to a NullBackend, whose record the tests read back. Scenes are built after
 * a TestWorld is constructed, and sorting layers, render settings and the active render texture
 * are reached through static calls, so they are state shared beyond one object.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
SpriteRenderer* MakeSprite(const std::string& name, Vector3 at, int order,
                           const std::string& layer = "Default") {
    static std::shared_ptr<Sprite> sprite;
    sprite = Sprite::Create(Texture2D::Create(100, 100));
    auto* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(at);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    r->SetSortingOrder(order);
    r->SetSortingLayerName(layer);
    return r;
}

// Turns each draw into "name:subMesh", so one comparison covers culling, order and the split into
// sub-meshes.
std::vector<std::string> Names(const std::vector<DrawItem>& draws) {
    std::vector<std::string> out;
    for (auto& d : draws)
        out.push_back(d.renderer->GetGameObject()->Name() + ":" + std::to_string(d.subMesh));
    return out;
}
}  // namespace

TEST(Graphics, DrawListCullsAndSorts) {
    Testing::TestWorld world;
    SortingLayers::Add("Back");  // drawn after Default
    auto quad = Mesh::Create();
    quad->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    // Each sub-mesh becomes a draw of its own, so a box using this quad adds two entries to the
    // list.
    quad->SetSubMeshCount(2);
    quad->SetTriangles({0, 1, 2}, 0);
    quad->SetTriangles({0, 2, 3}, 1);
    auto makeMesh = [&](const std::string& name, Vector3 at) {
        auto* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(at);
        go->AddComponent<MeshFilter>()->SetSharedMesh(quad);
        return go->AddComponent<MeshRenderer>();
    };
    makeMesh("FarBox", {0, 0, 20});
    makeMesh("NearBox", {0, 0, 5});
    MakeSprite("Late", {0, 0, 1}, 5);
    MakeSprite("BackLayer", {0, 0, 0}, -100, "Back");
    MakeSprite("EarlyFar", {0, 0, 9}, 0);
    MakeSprite("EarlyNear", {0, 0, 2}, 0);
    MakeSprite("Outside", {50, 0, 0}, 0);
    auto* hidden = MakeSprite("OtherLayer", {0, 0, 0}, 0);
    hidden->GetGameObject()->SetLayer(5);
    MakeSprite("Off", {0, 0, 0}, 0)->SetEnabled(false);
    auto* inactive = MakeSprite("Inactive", {0, 0, 0}, 0);
    inactive->GetGameObject()->SetActive(false);

    RenderView view = RenderView::Orthographic({0, 0, -10}, 5, 1080, 2340);
    // Clears bit 5 only, which drops the sprite moved to layer 5 and keeps the other layers.
    view.cullingMask = ~(1 << 5);
    auto draws = Graphics::CollectDraws(view);
    // The boxes come first, near to far. Sprites follow by sorting layer, then order, then far to
    // near: BackLayer is last despite its order of -100, and EarlyFar at z = 9 precedes EarlyNear
    // at z = 2.
    EXPECT_EQ(Names(draws), (std::vector<std::string>{"NearBox:0", "NearBox:1", "FarBox:0", "FarBox:1",
                                                      "EarlyFar:0", "EarlyNear:0", "Late:0", "BackLayer:0"}));

    // Drawing marks what was drawn visible, for that frame.
    world.RunFrame();
    Graphics::Draw(view);
    // The cast yields null for any other backend, so the assertion has to come before the recorded
    // views are read.
    auto* nb = dynamic_cast<NullBackend*>(&Graphics::Backend());
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(nb->ViewCount(), 1);
    ASSERT_EQ(nb->RecentViews().back().draws.size(), 8u);
    EXPECT_EQ(nb->RecentViews().back().draws[6].object, "Late");
    EXPECT_EQ(nb->RecentViews().back().draws[6].material, "Sprites-Default");
    EXPECT_TRUE(draws[0].renderer->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());

    // Disabling takes a renderer out of the drawn set; destroying it too.
    draws[0].renderer->SetEnabled(false);
    // draws[0] is NearBox, whose two sub-meshes both go: 8 - 2 = 6.
    EXPECT_EQ(Graphics::CollectDraws(view).size(), 6u);
    Destroy(GameObject::Create("Gone")->AddComponent<SpriteRenderer>()->GetGameObject());
    world.RunFrame();
    EXPECT_EQ(Graphics::CollectDraws(view).size(), 6u);
}

TEST(Graphics, PerspectiveViewsSortByDistanceAndCullTheSides) {
    Testing::TestWorld world;
    MakeSprite("Near", {0, 0, 0}, 0);
    MakeSprite("Far", {0, 3, 10}, 0);
    MakeSprite("Beside", {30, 0, 0}, 0);
    RenderView view = RenderView::Perspective({0, 0, -10}, 60, 1080, 2340);
    // With equal sorting orders distance decides, farthest first. Beside is 10 units ahead but 30
    // to the side, while a half angle of 30 degrees reaches only about 10 * tan 30 = 5.8 there.
    EXPECT_EQ(Names(Graphics::CollectDraws(view)), (std::vector<std::string>{"Far:0", "Near:0"}));
}

TEST(RenderSettings, ShadowDistanceIsASettingThatAResetRestores) {
    {
        Testing::TestWorld world;
        EXPECT_EQ(RenderSettings::ShadowDistance(), 150.0f);
        RenderSettings::SetShadowDistance(7);
        EXPECT_EQ(RenderSettings::ShadowDistance(), 7.0f);
    }
    // The inner scope has ended the first world by now, so reading 150 here shows that the 7 did
    // not carry over into the next one.
    Testing::TestWorld world;
    EXPECT_EQ(RenderSettings::ShadowDistance(), 150.0f);
}

TEST(Graphics, CamerasDrawEveryFrameLowestDepthFirst) {
    Testing::TestWorld world;
    MakeSprite("Plate", {0, 0, 0}, 0);
    auto* front = GameObject::Create("Front")->AddComponent<Camera>();
    front->SetDepth(1);
    front->SetOrthographic(true);
    front->GetTransform()->SetPosition({0, 0, -10});
    auto* back = GameObject::Create("Back")->AddComponent<Camera>();
    // Back is created second but has the lower depth, so its view must be recorded first; its
    // empty culling mask also tells the two views apart.
    back->SetDepth(-1);
    back->GetTransform()->SetPosition({0, 0, -10});
    back->SetCullingMask(0);
    world.RunFrame();
    auto* nb = dynamic_cast<NullBackend*>(&Graphics::Backend());
    ASSERT_EQ(nb->ViewCount(), 2);
    EXPECT_EQ(nb->RecentViews()[0].depth, -1.0f);
    EXPECT_TRUE(nb->RecentViews()[0].draws.empty());
    ASSERT_EQ(nb->RecentViews()[1].draws.size(), 1u);
    EXPECT_EQ(nb->RecentViews()[1].draws[0].object, "Plate");

    // A camera with a target texture sees the texture's size and fills it with its background.
    auto target = RenderTexture::Create(32, 16);
    front->SetTargetTexture(target);
    front->SetBackgroundColor(Color(1, 0, 0, 1));
    EXPECT_EQ(front->PixelRect(), Rect(0, 0, 32, 16));
    Graphics::DrawCamera(*front);
    EXPECT_TRUE(nb->RecentViews().back().toTexture);
    // ReadPixels takes its pixels from the active render texture, so the target is made active
    // first. The camera must still have its target at that point, since PixelRect supplies the 32
    // by 16 area to read.
    RenderTexture::SetActive(target.get());
    auto shot = Texture2D::Create(32, 16);
    shot->ReadPixels(front->PixelRect(), 0, 0);
    // The active texture was set as a raw pointer, so it is reset before `target` leaves scope.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(shot->GetPixel32(31, 15), Color32(255, 0, 0, 255));
    // Locals are destroyed in reverse order, `target` before `world`, so the camera is detached
    // from it first.
    front->SetTargetTexture(nullptr);
}
