#pragma once
// A panel of debug buttons beside the gameplay page; it holds them and does nothing of its own.
#include "engine/core/game_object.h"
#include "shell/gameplay/gameplay_page.h"

namespace Tablewise {

class Button;

class DebugPanel : public Engine::Behaviour {
public:
    struct Parts {
        Button* resetButton = nullptr;
        Button* nextButton = nullptr;
        Button* completeButton = nullptr;
        GamePlayPage* gamePlayPage = nullptr;
    };
    explicit DebugPanel(Parts parts)
        : _resetButton(parts.resetButton),
          _nextButton(parts.nextButton),
          _completeButton(parts.completeButton),
          _gamePlayPage(parts.gamePlayPage) {}

private:
    Engine::Ref<Button> _resetButton;
    Engine::Ref<Button> _nextButton;
    Engine::Ref<Button> _completeButton;
    Engine::Ref<GamePlayPage> _gamePlayPage;
};

}  // namespace Tablewise
