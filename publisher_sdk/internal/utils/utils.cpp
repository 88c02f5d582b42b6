/*
 * Small stateless helpers for device facts, connectivity, text and random identifiers; the one
 * piece of kept state is the per-thread byte pool in NewGuid. Device and network questions go to
 * the engine's DeviceInfo at each call, so the answers are not cached here.
 */
#include "publisher_sdk/internal/utils/utils.h"

#include <unistd.h>

#include <openssl/rand.h>

#include <cmath>
#include <random>

#include "engine/core/random.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "publisher_sdk/components/log.h"

namespace Qez::Internal::Utils {

using Engine::DeviceInfo;
using Engine::NetworkReachability;

std::string DeviceUtils::GetLocale() {
    std::string locale = DeviceInfo::Instance()->LocaleCountry();
    return locale.empty() ? "unknown" : locale;
}

std::string DeviceUtils::GetCarrier() {
    std::string carrier = DeviceInfo::Instance()->Carrier();
    return carrier.empty() ? "unknown" : carrier;
}

bool DeviceUtils::IsTablet() {
    auto info = DeviceInfo::Instance();
    int width = info->ScreenWidth(), height = info->ScreenHeight();
    float dpi = info->ScreenDpi();
    // The shorter side must have at least 800 pixels. A density of zero or less is turned away
    // here because the next line divides by it.
    if (std::min(width, height) < 800 || !info->IsMobilePlatform() || dpi <= 0) return false;
    // Pixels over dpi give inches, and Pythagoras the diagonal: 1600 x 2560 at 320 dpi is 5 x 8
    // inches, about 9.4, a tablet; 1080 x 1920 at 480 dpi is about 4.6, not one.
    double diagonal = std::sqrt(std::pow(width / dpi, 2.0) + std::pow(height / dpi, 2.0));
    return diagonal >= 6.5;
}

void DeviceUtils::StartQezService(const std::string& url, const std::string& data) {
    // The desktop has no sender that outlives the app: the send goes out now and nobody waits for it.
    try {
        Engine::HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.body = data;
        request.headers = {{"Content-Type", "text/plain"}};
        request.timeout = std::chrono::seconds(60);
        // The null callback means the outcome is not reported; the catch below covers only a
        // failure to start.
        Engine::HttpClient::Send(std::move(request), nullptr);
    } catch (...) {
        Components::Log::Instance().Debug("Background send could not start", "StartQezService");
    }
}

bool DeviceUtils::IsZovAppInstalled(const std::string& appId) {
    try {
        return DeviceInfo::Instance()->IsAppInstalled(appId);
    } catch (...) {
        // A failed query counts as not installed.
        return false;
    }
}

bool InternetConnectionUtils::IsConnected() {
    return DeviceInfo::Instance()->Reachability() != NetworkReachability::NotReachable;
}

bool NetworkUtils::IsConnectedViaWifi() {
    return DeviceInfo::Instance()->Reachability() == NetworkReachability::ViaLocalAreaNetwork;
}

bool NetworkUtils::IsConnectedViaCarrier() {
    return DeviceInfo::Instance()->Reachability() == NetworkReachability::ViaCarrierDataNetwork;
}

std::string StringUtils::GetValueOrOriginal(const std::string& value, const std::string& original) {
    if (value.empty()) return original;
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Turns the two characters backslash and n, or backslash and r, into one control
        // character. Other backslashes, including one at the very end, are copied unchanged. The
        // original text is returned without this conversion.
        if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == 'r')) {
            out += value[i + 1] == 'n' ? '\n' : '\r';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string StringUtils::GetAdType(Ads::AdUnitType type) {
    switch (type) {
        case Ads::AdUnitType::Banner:
            return "banner";
        case Ads::AdUnitType::Interstitial:
            return "interstitial";
        case Ads::AdUnitType::Rewarded:
            return "rewarded";
    }
    return "";
}

int RandomUtils::GetRandomNumber() {
    return Engine::Random::Range(10000000, 100000000);
}

std::string NewGuid() {
    // Every event takes one: the generator is asked for many at a time (a call costs microseconds),
    // and again in a forked child, which must not hand out its parent's.
    struct Pool {
        unsigned char bytes[1024];
        std::size_t at = sizeof bytes;
        pid_t owner = 0;
    };
    // One pool per thread, so no lock is needed.
    thread_local Pool pool;
    // 1024 bytes make 64 identifiers. The offset starts at the end, which forces a fill on first
    // use; at 1008 the last 16 bytes still fit, at 1024 the pool is refilled.
    if (pool.at + 16 > sizeof pool.bytes || pool.owner != ::getpid()) {
        if (RAND_bytes(pool.bytes, sizeof pool.bytes) != 1) {
            std::random_device device;
            for (auto& x : pool.bytes) x = static_cast<unsigned char>(device());
        }
        pool.at = 0;
        pool.owner = ::getpid();
    }
    unsigned char* b = pool.bytes + pool.at;
    pool.at += 16;
    // Sets the version digit to 4, for a random UUID: 0xab becomes 0x4b.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    // Sets the top two bits to the standard variant, 10: 0xff becomes 0xbf.
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout, 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 15];
    }
    return out;
}

}  // namespace Qez::Internal::Utils
