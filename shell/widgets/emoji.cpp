/*
 * Takes an emoji from the recycler, places it under the container and runs one tween sequence
 * whose completion gives it back. A static list shared by all emojis holds those in use, and their
 * place in it sets their depth. The list holds raw pointers, so both release and destruction must
 * take the emoji out.
 */
#include "shell/widgets/emoji.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tweens.h"
#include "ui/exceptions.h"

namespace Tablewise::SushiSlicing {

std::vector<Emoji*> Emoji::_activeEmojiList;

void Emoji::OnReceived() {
    _activeEmojiList.push_back(this);
    // Renumbers the whole list, which closes gaps left by released emojis: if the first of three
    // has gone, the other two move to 0 and -0.01 and the new one gets -0.02.
    for (size_t i = 0; i < _activeEmojiList.size(); ++i) {
        Engine::SpriteRenderer* renderer = _activeEmojiList[i]->_spriteRenderer.Get();
        if (!renderer) continue;
        Engine::Transform* t = renderer->GetTransform();
        Engine::Vector3 p = t->LocalPosition();
        t->SetLocalPosition({p.x, p.y, static_cast<float>(i) * kLayerStep});
    }
}

void Emoji::OnReleased() {
    Forget();
}

void Emoji::OnDestroy() {
    Forget();
    // The completion callback holds a bare `this`, so the sequence must not outlive the emoji.
    _tween.Kill();
    Element::OnDestroy();
}

// Does nothing when the emoji is no longer listed, so destruction after a release is fine.
void Emoji::Forget() {
    _activeEmojiList.erase(std::remove(_activeEmojiList.begin(), _activeEmojiList.end(), this),
                           _activeEmojiList.end());
}

void Emoji::Show(std::shared_ptr<Engine::Sprite> sprite) {
    Engine::SpriteRenderer* renderer = _spriteRenderer.Get();
    if (!renderer) return;
    renderer->SetSprite(std::move(sprite));
    Engine::Color color = renderer->GetColor();
    color.a = 0;
    renderer->SetColor(color);
    Engine::Transform* t = renderer->GetTransform();
    // The sequence scales only x and y, so z is set to its final 1 here.
    t->SetLocalScale({0, 0, 1});

    _tween.Kill();
    _tween = Engine::Tweens::NewSequence();
    // Joined tweens run beside the Append before them, so the longest sets the length: 0.3 s in,
    // 1.0 s held and 0.2 s out.
    _tween.Append(Engine::Tweens::Fade(renderer, 1, 0.25f))
        .Join(Engine::Tweens::ScaleX(t, 1, 0.3f).SetEase(Engine::Ease::OutCubic))
        .Join(Engine::Tweens::ScaleY(t, 1, 0.3f).SetEase(Engine::Ease::OutBack))
        .AppendInterval(1.0f)
        .Append(Engine::Tweens::Fade(renderer, 0, 0.2f))
        .Join(Engine::Tweens::ScaleX(t, 0, 0.2f).SetEase(Engine::Ease::OutCubic))
        .Join(Engine::Tweens::ScaleY(t, 0, 0.2f).SetEase(Engine::Ease::InBack))
        .OnComplete([this] { Vorlane::UI::Recycler::Release(this); });
}

void EmojiManager::ShowPositive() {
    Show(_positiveEmojies);
}

void EmojiManager::ShowNegative() {
    Show(_negativeEmojies);
}

void EmojiManager::Show(const std::vector<std::shared_ptr<Engine::Sprite>>& list) {
    // The sprite is drawn first, so that a misuse leaves no emoji taken.
    std::shared_ptr<Engine::Sprite> sprite = GetSprite(list);
    if (Emoji* emoji = GetEmoji()) emoji->Show(std::move(sprite));
}

Emoji* EmojiManager::GetEmoji() {
    Emoji* emoji = Vorlane::UI::Recycler::Get<Emoji>();
    if (!emoji) return nullptr;
    Engine::Transform* t = emoji->GetTransform();
    t->SetParent(_emojiContainer.Get());
    // Set after the parent, to which local values relate. The layer depth from OnReceived is on
    // the renderer's own transform and isn't reset here.
    t->SetLocalScale({1, 1, 1});
    t->SetLocalPosition({0, 0, 0});
    return emoji;
}

std::shared_ptr<Engine::Sprite> EmojiManager::GetSprite(
    const std::vector<std::shared_ptr<Engine::Sprite>>& list) {
    if (list.empty()) throw Vorlane::ArgumentOutOfRangeException("index");
    // Relies on Range leaving out its upper bound: three sprites give index 0, 1 or 2.
    return list[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(list.size())))];
}

}  // namespace Tablewise::SushiSlicing
