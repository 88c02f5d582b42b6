#pragma once
// The ad-mediation SDK's waterfall configuration on the native side: one static init with the
// waterfall record as JSON text and the forced-log-level flag. The desktop one only logs; tests
// install the recorder.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Qez::Platform {

class WaterfallLibrary {
public:
    virtual ~WaterfallLibrary() = default;
    virtual void Init(const std::string& json, bool forceLogLevel) = 0;

    static WaterfallLibrary& Instance();
    static void SetInstance(std::shared_ptr<WaterfallLibrary> service);
};

class DesktopWaterfallLibrary : public WaterfallLibrary {
public:
    void Init(const std::string& json, bool forceLogLevel) override;
};

class RecordingWaterfallLibrary : public WaterfallLibrary {
public:
    std::vector<std::pair<std::string, bool>> inits;
    void Init(const std::string& json, bool forceLogLevel) override { inits.emplace_back(json, forceLogLevel); }
};

}  // namespace Qez::Platform
