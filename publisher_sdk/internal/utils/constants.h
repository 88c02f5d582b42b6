/*
 * Gathers the preference keys in one place so that writers and readers use the same text. Values
 * already saved on a device are found by these exact strings, so changing one leaves its old value
 * unreachable.
 */
#pragma once
// The SDK's storage keys (player preferences), in their fixed order.

namespace Qez::Internal::Utils {

struct Constants {
    static constexpr const char* GDPRPrefKey = "Qez.GDPR";
    static constexpr const char* VIPUserKey = "Zov.VIPUser";
    static constexpr const char* AnalyticsData = "Qez.AnalyticsUserData";
    static constexpr const char* EventData = "Qez.EventData";
    static constexpr const char* EventDatagRPC = "Qez.EventData.gRPC";
    // Written by QezGameConfig while a log level is forced, deleted otherwise.
    static constexpr const char* ConfigLogLevel = "Qez.Config.LogLevel";
    static constexpr const char* ConfigDebugConsole = "Qez.Config.DebugConsole";
    static constexpr const char* CrossPromotionData = "Qez.CrossPromo";
    static constexpr const char* CrossPromotionCacheTime = "Qez.CrossPromoCacheTime";
    static constexpr const char* AppVersion = "Qez.AppVersion";
    static constexpr const char* RateUs = "Qez.RateUsShown";
    static constexpr const char* ConversionValueData = "Qez.ConversionValueData";
    static constexpr const char* WasStepbackSamplingUser = "Qez.StepbackSamplingUser";
};

}  // namespace Qez::Internal::Utils
