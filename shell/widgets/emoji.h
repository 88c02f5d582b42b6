#pragma once
// The short happy or sad reaction of the slicing games: a recycled emoji that pops up under the
// manager's container and goes back to the recycler 1.5 s later. Emojis up at the same time are
// layered by the order they were taken, later ones in front.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "ui/element.h"
#include "ui/recycler/recycler.h"

namespace Engine {
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace Engine

namespace Tablewise::SushiSlicing {

class Emoji : public Vorlane::UI::Element, public Vorlane::UI::IReceivable, public Vorlane::UI::IReleasable {
public:
    static constexpr float kLayerStep = -0.01f;

    // The renderer sits on a child, so that its depth is its own and not the emoji's.
    explicit Emoji(Engine::SpriteRenderer* spriteRenderer) : _spriteRenderer(spriteRenderer) {}

    void OnReceived() override;
    void OnReleased() override;
    void OnDestroy() override;

    // Shows `sprite` in its pop and gives the emoji back to the recycler at the end.
    void Show(std::shared_ptr<Engine::Sprite> sprite);

    Engine::SpriteRenderer* SpriteRenderer() const { return _spriteRenderer.Get(); }
    // Every emoji taken from the recycler and not given back yet, in the order taken.
    static const std::vector<Emoji*>& ActiveEmojis() { return _activeEmojiList; }

private:
    void Forget();

    Engine::Ref<Engine::SpriteRenderer> _spriteRenderer;
    Engine::Sequence _tween;
    static std::vector<Emoji*> _activeEmojiList;
};

class EmojiManager : public Engine::Behaviour {
public:
    EmojiManager(Engine::Transform* emojiContainer,
                 std::vector<std::shared_ptr<Engine::Sprite>> positiveEmojies,
                 std::vector<std::shared_ptr<Engine::Sprite>> negativeEmojies)
        : _emojiContainer(emojiContainer),
          _positiveEmojies(std::move(positiveEmojies)),
          _negativeEmojies(std::move(negativeEmojies)) {}

    void ShowPositive();
    void ShowNegative();

    // An emoji from the recycler under the container, at local zero with scale one; null when the
    // recycler has no emoji template.
    Emoji* GetEmoji();
    // A uniformly random sprite of the list; an empty list throws ArgumentOutOfRangeException.
    static std::shared_ptr<Engine::Sprite> GetSprite(
        const std::vector<std::shared_ptr<Engine::Sprite>>& list);

private:
    void Show(const std::vector<std::shared_ptr<Engine::Sprite>>& list);

    Engine::Ref<Engine::Transform> _emojiContainer;
    std::vector<std::shared_ptr<Engine::Sprite>> _positiveEmojies;
    std::vector<std::shared_ptr<Engine::Sprite>> _negativeEmojies;
};

}  // namespace Tablewise::SushiSlicing
