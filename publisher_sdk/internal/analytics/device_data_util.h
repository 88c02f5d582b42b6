#pragma once
// App and device identity as the SDK reports it, from the platform information service.
#include <string>

namespace Qez::Internal::Analytics {

struct DeviceDataUtil {
    static std::string BundleId();
    static std::string Platform();  // "android"
    static std::string AppVersion();
    static std::string EngineVersion();
    static std::string OperatingSystem();
    // "Android " followed by the last space-separated word of OperatingSystem().
    static std::string OsVersion();
    static std::string DeviceId();
    static std::string SDKVersion();
    static std::string GameId();
    static std::string BuildNumber();
};

}  // namespace Qez::Internal::Analytics
