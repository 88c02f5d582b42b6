#pragma once
// What the platform tells about the device and the installed app: identifiers and versions, the
// operating system, model, language, locale, carrier, screen, network reachability. The desktop
// implementation answers from the machine and the app's settings; tests install a ScriptedDeviceInfo.
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// One network interface as the desktop sees it.
struct NetworkInterfaceState {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasAddress = false;  // an IPv4 or IPv6 address
};

// A local network while some interface other than loopback is up, running and has an address.
NetworkReachability ReachabilityFromInterfaces(const std::vector<NetworkInterfaceState>& interfaces);
// The machine's interfaces, one entry per name.
std::vector<NetworkInterfaceState> ReadNetworkInterfaces();

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;

    // The application identifier, for example "com.example.game".
    virtual std::string BundleId() const = 0;
    virtual std::string AppVersion() const = 0;
    // The app's long version code as decimal text.
    virtual std::string BuildNumber() const = 0;
    virtual std::string EngineVersion() const = 0;
    // A description of the operating system, for example "Android OS 13 / API-33".
    virtual std::string OperatingSystem() const = 0;
    virtual std::string DeviceModel() const = 0;
    // A random id made once per installation and kept in the data folder; never the machine's own id.
    virtual std::string DeviceUniqueId() const = 0;
    // The system language as an English name, for example "English".
    virtual std::string SystemLanguage() const = 0;
    // The country code of the default locale, "unknown" when there is none.
    virtual std::string LocaleCountry() const = 0;
    // The mobile carrier's name, "unknown" when there is none.
    virtual std::string Carrier() const = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual float ScreenDpi() const = 0;
    // Android or iOS.
    virtual bool IsMobilePlatform() const = 0;
    virtual NetworkReachability Reachability() const = 0;
    virtual bool IsAppInstalled(const std::string& appId) const = 0;

    // The service chosen at start: the desktop one unless one was set.
    static std::shared_ptr<DeviceInfo> Instance();
    static void SetInstance(std::shared_ptr<DeviceInfo> info);
};

class DesktopDeviceInfo : public DeviceInfo {
public:
    // Bundle id, version and build number from the application description (and its settings).
    std::string BundleId() const override;
    std::string AppVersion() const override;
    std::string BuildNumber() const override;
    std::string EngineVersion() const override;
    std::string OperatingSystem() const override;
    std::string DeviceModel() const override;
    std::string DeviceUniqueId() const override;
    std::string SystemLanguage() const override;
    std::string LocaleCountry() const override;
    std::string Carrier() const override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    float ScreenDpi() const override;
    bool IsMobilePlatform() const override { return false; }
    NetworkReachability Reachability() const override;
    bool IsAppInstalled(const std::string& appId) const override { return false; }

private:
    mutable std::string _deviceId;
};

// Every answer is a public field a test sets.
class ScriptedDeviceInfo : public DeviceInfo {
public:
    std::string bundleId = "com.example.test";
    std::string appVersion = "1.0";
    std::string buildNumber = "1";
    std::string engineVersion = "1.0.0";
    std::string operatingSystem = "Android OS 13 / API-33";
    std::string deviceModel = "Test Phone";
    std::string deviceUniqueId = "test-device";
    std::string systemLanguage = "English";
    std::string localeCountry = "US";
    std::string carrier = "unknown";
    int screenWidth = 1080;
    int screenHeight = 2340;
    float screenDpi = 420;
    bool mobilePlatform = true;
    NetworkReachability reachability = NetworkReachability::ViaLocalAreaNetwork;
    std::set<std::string> installedApps;

    std::string BundleId() const override { return bundleId; }
    std::string AppVersion() const override { return appVersion; }
    std::string BuildNumber() const override { return buildNumber; }
    std::string EngineVersion() const override { return engineVersion; }
    std::string OperatingSystem() const override { return operatingSystem; }
    std::string DeviceModel() const override { return deviceModel; }
    std::string DeviceUniqueId() const override { return deviceUniqueId; }
    std::string SystemLanguage() const override { return systemLanguage; }
    std::string LocaleCountry() const override { return localeCountry; }
    std::string Carrier() const override { return carrier; }
    int ScreenWidth() const override { return screenWidth; }
    int ScreenHeight() const override { return screenHeight; }
    float ScreenDpi() const override { return screenDpi; }
    bool IsMobilePlatform() const override { return mobilePlatform; }
    NetworkReachability Reachability() const override { return reachability; }
    bool IsAppInstalled(const std::string& appId) const override { return installedApps.count(appId) > 0; }
};

}  // namespace Engine
