#pragma once
// The platform's share sheet: offers a text to the apps that take one. The desktop one has no sheet
// and logs what would have been offered; tests install a RecordingShareSheet.
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void Share(const std::string& subject, const std::string& text) = 0;

    // The sheet in use: the desktop one unless one was set (an engine reset puts it back).
    static std::shared_ptr<ShareSheet> Instance();
    static void SetInstance(std::shared_ptr<ShareSheet> sheet);
};

class DesktopShareSheet : public ShareSheet {
public:
    void Share(const std::string& subject, const std::string& text) override;
};

class RecordingShareSheet : public ShareSheet {
public:
    struct Shared {
        std::string subject;
        std::string text;
    };
    void Share(const std::string& subject, const std::string& text) override {
        shared.push_back({subject, text});
    }
    std::vector<Shared> shared;
};

}  // namespace Engine
