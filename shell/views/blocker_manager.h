#pragma once
// The one shared input blocker that the shell and the mini-games raise around scripted sequences.
// Calls are not counted: one Hide ends every Show before it.
#include "engine/core/object.h"
#include "ui/views/view.h"

namespace Vorlane::UI {

class BlockerManager {
public:
    // Takes a blocker from the recycler unless a live one is held, and shows it on the message-box layer.
    static void Show();
    static void Show(int layer);
    // Gives a live held blocker back to the recycler; forgets it in any case.
    static void Hide();

    // The blocker held now, or null.
    static Blocker* Current() { return _blocker.Get(); }

private:
    static inline Engine::Ref<Blocker> _blocker;
};

}  // namespace Vorlane::UI
