#pragma once

namespace Tablewise {

// Before the first scene loads: the game's popup and message-box templates and path tables. After it,
// once the recycler's blocker template is there: the fade screen template.
// Call once before Engine::Boot(), after Vorlane::UI::RegisterUiStartupHooks().
void RegisterViewStartupHooks();

}  // namespace Tablewise
