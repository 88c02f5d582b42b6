/*
 * Hands out the share sheet held in the engine context and creates the desktop one on the first
 * request when none is set. Setting null therefore leads to a new desktop sheet at the next
 * request.
 */
#include "engine/platform/share_sheet.h"

#include "engine/core/context.h"
#include "engine/core/log.h"

namespace Engine {

namespace {
struct SheetState {
    std::shared_ptr<ShareSheet> sheet;
};
std::shared_ptr<ShareSheet>& Current() {
    return Context::Get<SheetState>().sheet;
}
}  // namespace

std::shared_ptr<ShareSheet> ShareSheet::Instance() {
    if (!Current()) Current() = std::make_shared<DesktopShareSheet>();
    return Current();
}

void ShareSheet::SetInstance(std::shared_ptr<ShareSheet> sheet) {
    Current() = std::move(sheet);
}

void DesktopShareSheet::Share(const std::string& subject, const std::string& text) {
    Log::Info("Share sheet (none on the desktop): " + subject + ": " + text);
}

}  // namespace Engine
