#include "publisher_sdk/platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/runtime/engine_reset.h"
#include "publisher_sdk/components/log.h"

extern char** environ;

namespace Qez::Platform {

namespace {
std::shared_ptr<UrlOpener>& Slot() {
    static auto* slot = new std::shared_ptr<UrlOpener>();
    return *slot;
}
bool IsWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}
}  // namespace

UrlOpener& UrlOpener::Instance() {
    static const bool hooked = [] {
        Engine::AddResetHook([] { Slot().reset(); });
        return true;
    }();
    (void)hooked;
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<DesktopUrlOpener>();
    return *slot;
}

void UrlOpener::SetInstance(std::shared_ptr<UrlOpener> opener) {
    Instance();  // hooks the reset
    Slot() = std::move(opener);
}

void DesktopUrlOpener::Open(const std::string& url) {
    // Only web addresses: anything else could be read by the opener as an option or a local file.
    if (!IsWebAddress(url) || url.find_first_of("\r\n") != std::string::npos) {
        Components::Log::Instance().Warn("Not a web address, not opened: " + url, "OpenURL");
        return;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (failed != 0) {
        Components::Log::Instance().Warn("Could not start xdg-open for " + url, "OpenURL");
        return;
    }
    // Reap the opener when it ends so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace Qez::Platform
