#pragma once
// Device, network, text and random helpers of the SDK.
#include <string>

#include "publisher_sdk/ads/ad_unit_type.h"

namespace Qez::Internal::Utils {

struct DeviceUtils {
    // The default locale's country code; "unknown" when the platform cannot tell.
    static std::string GetLocale();
    static std::string GetCarrier();
    // The shorter screen side is at least 800 pixels, the platform is a phone platform, and the
    // diagonal is at least 6.5 inches.
    static bool IsTablet();
    // Hands a send to the platform's background sender, which needs no answer; failures are swallowed.
    static void StartQezService(const std::string& url, const std::string& data);
    static bool IsZovAppInstalled(const std::string& appId);
    static void LaunchAppStore(int id) {}
    static double GetFreeDiskspace() { return -1.0; }
    static double GetTotalDiskspace() { return -1.0; }
    static bool HasUserAllowedPushNotifications() { return false; }
};

struct InternetConnectionUtils {
    static bool IsConnected();
};

struct NetworkUtils {
    static bool IsConnectedViaWifi();
    static bool IsConnectedViaCarrier();
};

struct StringUtils {
    // `original` when `value` is empty; else `value` with the two-character sequences \n and \r turned
    // into a line feed and a carriage return.
    static std::string GetValueOrOriginal(const std::string& value, const std::string& original);
    // "banner", "interstitial", "rewarded"; empty for any other value.
    static std::string GetAdType(Ads::AdUnitType type);
};

struct RandomUtils {
    // 10,000,000 up to but not including 100,000,000.
    static int GetRandomNumber();
};

// A random (version 4) GUID in its hyphenated lower-case form, from the cryptographic generator.
std::string NewGuid();

}  // namespace Qez::Internal::Utils
