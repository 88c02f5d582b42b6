/*
 * Answers identity questions by forwarding to Engine::DeviceInfo, except that the platform name is
 * fixed, the SDK version is a constant and the game id comes from the settings. Nothing is cached
 * here, so each forwarded call asks its source again.
 */
#include "publisher_sdk/internal/analytics/device_data_util.h"

#include "engine/platform/device_info.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/data/version.h"

namespace Qez::Internal::Analytics {

using Engine::DeviceInfo;

std::string DeviceDataUtil::BundleId() {
    return DeviceInfo::Instance()->BundleId();
}
std::string DeviceDataUtil::Platform() {
    return "android";
}
std::string DeviceDataUtil::AppVersion() {
    return DeviceInfo::Instance()->AppVersion();
}
std::string DeviceDataUtil::EngineVersion() {
    return DeviceInfo::Instance()->EngineVersion();
}
std::string DeviceDataUtil::OperatingSystem() {
    return DeviceInfo::Instance()->OperatingSystem();
}
// Takes what follows the last space: "Android OS 13" gives "Android 13". Without a space the whole
// string is used.
std::string DeviceDataUtil::OsVersion() {
    std::string os = OperatingSystem();
    auto space = os.rfind(' ');
    return "Android " + (space == std::string::npos ? os : os.substr(space + 1));
}
std::string DeviceDataUtil::DeviceId() {
    return DeviceInfo::Instance()->DeviceUniqueId();
}
std::string DeviceDataUtil::SDKVersion() {
    return Data::Version::Number;
}
std::string DeviceDataUtil::GameId() {
    return Data::Settings::Instance().ZovGameId;
}
std::string DeviceDataUtil::BuildNumber() {
    return DeviceInfo::Instance()->BuildNumber();
}

}  // namespace Qez::Internal::Analytics
