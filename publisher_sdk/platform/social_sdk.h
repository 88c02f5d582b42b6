#pragma once
// The social SDK as the start-up chain uses it: limited app-event usage, initialisation with a
// callback, the initialised state and app activation. The desktop one initialises in the next frame
// and only logs; tests install the scripted double.
#include <functional>
#include <memory>
#include <string>

namespace Qez::Platform {

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual void SetLimitEventUsage(bool limited) = 0;
    virtual void Init(std::function<void()> onInit) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;

    static SocialSdk& Instance();
    static void SetInstance(std::shared_ptr<SocialSdk> service);
};

class DesktopSocialSdk : public SocialSdk, public std::enable_shared_from_this<DesktopSocialSdk> {
public:
    void SetLimitEventUsage(bool limited) override {}
    void Init(std::function<void()> onInit) override;
    bool IsInitialized() const override { return _initialized; }
    void ActivateApp() override;

private:
    bool _initialized = false;
};

// Initialises at once to `initSucceeds`; keeps counts of what it was asked.
class ScriptedSocialSdk : public SocialSdk {
public:
    bool initSucceeds = true;
    bool initialized = false;
    bool limitEventUsage = true;
    int inits = 0;
    int activations = 0;

    void SetLimitEventUsage(bool limited) override { limitEventUsage = limited; }
    void Init(std::function<void()> onInit) override {
        ++inits;
        initialized = initSucceeds;
        if (onInit) onInit();
    }
    bool IsInitialized() const override { return initialized; }
    void ActivateApp() override { ++activations; }
};

}  // namespace Qez::Platform
