#include "engine/platform/share_sheet.h"

#include "engine/core/log.h"
#include "engine/runtime/engine_reset.h"

namespace Engine {

namespace {
std::shared_ptr<ShareSheet>& Current() {
    static auto* sheet = new std::shared_ptr<ShareSheet>();
    return *sheet;
}
const bool registered = [] {
    AddResetHook([] { Current().reset(); });
    return true;
}();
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
