#pragma once

namespace Tablewise {

// After the first scene loads, once the recycler's blocker template is there: the fade screen
// template. Call once before Engine::Boot(), after Vorlane::UI::RegisterUiStartupHooks().
void RegisterViewStartupHooks();

}  // namespace Tablewise
