#include "shell/views/blocker_manager.h"

#include "ui/recycler/recycler.h"

namespace Vorlane::UI {

void BlockerManager::Show() {
    Show(LayerManager::MessageBox());
}

void BlockerManager::Show(int layer) {
    // A blocker destroyed with its scene is replaced.
    if (!_blocker) _blocker = Recycler::Get<Blocker>();
    if (_blocker) _blocker->Show(layer);
}

void BlockerManager::Hide() {
    if (_blocker) _blocker->Hide();
    _blocker.Reset();
}

}  // namespace Vorlane::UI
