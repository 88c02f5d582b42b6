#pragma once
// Opens web addresses for the SDK's screens. The desktop opener hands http(s) addresses to the
// desktop's opener program as one argument (never through a shell); tests install a recorder.
#include <memory>
#include <string>
#include <vector>

namespace Qez::Platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void Open(const std::string& url) = 0;

    // The opener in use: the desktop one unless one was set (an engine reset puts it back).
    static UrlOpener& Instance();
    static void SetInstance(std::shared_ptr<UrlOpener> opener);
};

// Runs `xdg-open <url>` for http and https addresses; anything else is logged and not opened.
class DesktopUrlOpener : public UrlOpener {
public:
    void Open(const std::string& url) override;
};

// Keeps every address it is asked to open.
class RecordingUrlOpener : public UrlOpener {
public:
    void Open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

}  // namespace Qez::Platform
