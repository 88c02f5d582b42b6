#pragma once
// Starts the social SDK once analytics runs, and activates the app again on each return from a pause.
#include "publisher_sdk/components/auto_singleton.h"

namespace Qez::Components {

class SocialSdkInitializer : public AutoSingletonBehaviour<SocialSdkInitializer> {
public:
    void Init();
    bool DidInit() const { return _didInit; }
    void OnApplicationPause(bool paused) override;

protected:
    void OnSingletonCreate() override { KeepAcrossLoads(); }

private:
    void InitCallback();

    bool _didInit = false;
};

}  // namespace Qez::Components
