#pragma once
// The gameplay page's button for skipping a level with a rewarded video. Its look follows whether a
// rewarded video is ready: the active sprite on every load, the inactive one after a video that left
// none loaded. It stays clickable in both looks; the page handles the click.
#include <memory>

#include "engine/core/math.h"
#include "shell/widgets/buttons.h"

namespace Engine {
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Tablewise {

class SkipButton : public Button {
public:
    SkipButton(Engine::SpriteRenderer* renderer, std::shared_ptr<Engine::Sprite> activeSprite,
               std::shared_ptr<Engine::Sprite> unActiveSprite, Engine::Transform* container = nullptr,
               Engine::Vector3 contentScale = {0.1f, 0.1f, 0.0f});

    void OnCreate() override;

    // With the ads facade started, listens to its rewarded unit; before that, waits for its ads request.
    void MakeSubscribe();
    void OnAdsRequested();
    void OnRewardedAdLoaded();
    void OnRewardedVideoShowed(bool rewarded);

    Engine::SpriteRenderer* Renderer() const { return _renderer.Get(); }
    const std::shared_ptr<Engine::Sprite>& ActiveSprite() const { return _activeSprite; }
    const std::shared_ptr<Engine::Sprite>& UnActiveSprite() const { return _unActiveSprite; }

private:
    void SubscribeRewarded();

    Engine::Ref<Engine::SpriteRenderer> _renderer;
    std::shared_ptr<Engine::Sprite> _activeSprite;
    std::shared_ptr<Engine::Sprite> _unActiveSprite;
    bool _subscribed = false;
};

}  // namespace Tablewise
