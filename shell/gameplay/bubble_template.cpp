// The bubble's template drawn in code: a translucent disc with a customer figure, sparks and the note.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/physics/physics2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/startup.h"
#include "engine/scene/resources.h"
#include "shell/gameplay/bubble_view.h"
#include "shell/startup/game_screens.h"
#include "shell/widgets/layer_extensions.h"
#include "shell/widgets/buttons.h"
#include "ui/text/text.h"
#include "ui/views/view.h"

namespace Tablewise {

namespace {

constexpr int kSize = 128;

// Alpha of a disc of `radius` pixels around (cx, cy), with a one-pixel soft edge.
float Disc(float x, float y, float cx, float cy, float radius) {
    float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    // The added half puts the middle of the soft edge exactly on the radius: for a radius of 12, a
    // distance of 11.5 gives 1, 12 gives 0.5 and 12.5 gives 0.
    return std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
}

std::shared_ptr<Engine::Sprite> BubbleSprite() {
    auto texture = std::make_shared<Engine::Texture2D>(kSize, kSize);
    float c = kSize * 0.5f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The half-pixel shift samples pixel centres. With c at 64 the disc has radius 63, so
            // its soft edge ends at 63.5, just inside the texture.
            float fill = Disc(x + 0.5f, y + 0.5f, c, c, c - 1);
            // Taking away a disc six pixels smaller (57 against 63) leaves a ring along the edge.
            float rim = fill - Disc(x + 0.5f, y + 0.5f, c, c, c - 7);
            float shine = Disc(x + 0.5f, y + 0.5f, c - 28, c + 28, 12);
            // Alpha is 0.45 on the plain disc, 0.95 on the ring and 0.85 in the highlight. The
            // highlight reaches about 52 pixels from the centre, short of the ring's 57, so the
            // two never add up past 1.
            Engine::Color color(0.75f + 0.25f * shine, 0.9f + 0.1f * shine, 1.0f, fill * 0.45f + rim * 0.5f + shine * 0.4f);
            texture->SetPixel(x, y, color);
        }
    texture->Apply();
    return Engine::Sprite::Create(texture, {0.5f, 0.5f}, 100.0f);
}

// A head over shoulders.
std::shared_ptr<Engine::Sprite> CustomerSprite() {
    constexpr int size = 64;
    auto texture = std::make_shared<Engine::Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float head = Disc(px, py, 32, 42, 12);
            // The shoulders are a disc centred near the bottom edge and cut at y 30, which is
            // where the head begins (42 - 12).
            float body = py < 30 ? Disc(px, py, 32, 6, 24) : 0.0f;
            // The larger of the two, not their sum, keeps alpha within 1 where head and shoulders
            // touch.
            float a = std::max(head, body);
            texture->SetPixel(x, y, Engine::Color(0.95f, 0.55f, 0.25f, a));
        }
    texture->Apply();
    return Engine::Sprite::Create(texture, {0.5f, 0.5f}, 64.0f);
}

}  // namespace

void BubbleView::BuildTemplate() {
    Engine::Resources::RegisterTemplate(TemplatePath, [](Engine::Transform* parent) {
        auto* go = Engine::GameObject::Create("BubbleView", parent);
        auto* container = Engine::GameObject::Create("Container", go->GetTransform());
        // The drawn disc is 128 pixels at 100 to the unit, 1.28 units across, so a radius of 0.64
        // fits it. The collider sits on the container, not on the bubble that scales, so scaling
        // the bubble to zero does not shrink it; BubbleView::Hide has to switch it off.
        container->AddComponent<Engine::CircleCollider2D>()->SetRadius(0.64f);
        auto* button = container->AddComponent<UIButton>();

        auto* bubble = Engine::GameObject::Create("Bubble", container->GetTransform());
        bubble->AddComponent<Engine::SpriteRenderer>()->SetSprite(BubbleSprite());
        auto* icon = Engine::GameObject::Create("CustomerIcon", bubble->GetTransform());
        icon->GetTransform()->SetLocalPosition({0, 0, -0.01f});
        icon->AddComponent<Engine::SpriteRenderer>()->SetSprite(CustomerSprite());

        auto* sparks = Engine::GameObject::Create("Fx", container->GetTransform());
        auto* fx = sparks->AddComponent<Engine::ParticleSystem>();
        auto& main = fx->Main();
        // The sparks wait for BubbleView::Show to play them and stop in Hide, so a hidden bubble
        // gives off none.
        main.playOnEnable = false;
        main.loop = true;
        main.startLifetime = Engine::MinMaxCurve::Between(0.4f, 0.8f);
        main.startSpeed = Engine::MinMaxCurve(1.0f);
        main.startSize = Engine::MinMaxCurve::Between(0.05f, 0.15f);
        fx->Emission().rateOverTime = Engine::MinMaxCurve(8.0f);
        fx->Shape().radius = 0.6f;

        Vorlane::UI::TextSettings settings;
        settings.text = "No video available";
        settings.boundary = {4, 0.8f};
        // Alpha 0 keeps the note unseen until ShowMessage fades it in.
        settings.color = {255, 255, 255, 0};
        GameScreens::UseFont(settings);
        // The note hangs on the root, not on the container, so it neither wanders with the bubble
        // nor goes to HidePosition with it.
        auto* note = Engine::GameObject::Create("Message", go->GetTransform());
        auto* message = note->AddComponent<Vorlane::UI::Text>(std::move(settings));

        // Added last, since the constructor takes the finished parts; speed and zoom keep their
        // defaults.
        go->AddComponent<BubbleView>(container->GetTransform(), bubble->GetTransform(), icon->GetTransform(),
                                     button, fx, message);
        // It wanders over the page's camera bounds, so the page camera draws it and takes its taps.
        LayerExtensions::SetLayerRecursive(go, Vorlane::UI::LayerManager::Page());
        return go;
    });
    // Ties the type to the path, so that Recycler::Get<BubbleView>() can find this template.
    Vorlane::UI::Recycler::RegisterTemplate(typeid(BubbleView), TemplatePath);
}

void BubbleView::RegisterStartupHook() {
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 216, "BubbleView", [] { BuildTemplate(); });
}

}  // namespace Tablewise
