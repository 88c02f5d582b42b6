#pragma once
// Every exchange with the publisher's services: a request kind, a request record and two callbacks.
// The record goes out as JSON, encrypted unless the SDK runs in debug or development mode; the answer
// is decrypted when the request was encrypted, and read into the response record. Each request calls
// exactly one of its callbacks, once, on the main thread. All work runs as routines on this object.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/runtime/routine.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/components/json_record.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/data/http/request_type.h"
#include "publisher_sdk/data/settings.h"

namespace Qez::Components {

using Data::HTTP::HttpMethod;
using Data::HTTP::RequestError;
using Data::HTTP::RequestType;

template <class X>
using SuccessCallback = std::function<void(std::optional<X>)>;  // empty for a background send
using ErrorCallback = std::function<void(const RequestError&)>;
using RequestHeaders = std::map<std::string, std::string>;

class RequestRunner : public AutoSingletonBehaviour<RequestRunner> {
public:
    template <class X, class T>
    static void Post(RequestType type, const T& data, bool inBackground, SuccessCallback<X> success,
                     ErrorCallback error, RequestHeaders headers = {}) {
        MakeRequest<X, T>(type, HttpMethod::Post, &data, inBackground, std::move(success), std::move(error),
                          std::move(headers));
    }
    template <class X>
    static void Get(RequestType type, SuccessCallback<X> success, ErrorCallback error) {
        MakeRequest<X, Json::Value>(type, HttpMethod::Get, nullptr, false, std::move(success),
                                    std::move(error), {});
    }
    template <class X>
    static void Get(const std::string& url, RequestType type, SuccessCallback<X> success,
                    ErrorCallback error) {
        MakeRequest<X, Json::Value>(url, type, HttpMethod::Get, nullptr, false, std::move(success),
                                    std::move(error), {});
    }

    template <class X, class T>
    static void MakeRequest(RequestType type, HttpMethod method, const T* data, bool inBackground,
                            SuccessCallback<X> success, ErrorCallback error, RequestHeaders headers);
    template <class X, class T>
    static void MakeRequest(const std::string& url, RequestType type, HttpMethod method, const T* data,
                            bool inBackground, SuccessCallback<X> success, ErrorCallback error,
                            RequestHeaders headers);

    // A file, failing to onError on a transport or HTTP error, after 120 s, or past 64 MiB.
    static void Download(const std::string& url, std::function<void(std::vector<std::uint8_t>)> onComplete,
                         std::function<void()> onError);
    // A tracking-address call whose answer only gets logged.
    static void AttributionTrack(const std::string& url);

    // True, after one info line naming `what` (tagged `tag`), when the settings give the kind's
    // service no address: a build without publisher services skips that step instead of failing it.
    static bool SkipWithoutAddress(RequestType type, const std::string& what, const std::string& tag);

    int RequestMethod() const { return _requestMethod; }
    void SetRequestMethod(int method) { _requestMethod = method; }

    // The time-out a kind is sent with; tests may shorten one (none: the table's value again).
    static double TimeoutSeconds(RequestType type);
    static void SetTimeoutOverride(RequestType type, std::optional<double> seconds);

    // The largest answer a service call takes (the settings' MaxAnswerBytes, else this); a larger one
    // fails as a request error.
    static std::size_t MaxAnswerBytes();
    static constexpr std::size_t kDefaultMaxAnswerBytes = 4u * 1024 * 1024;
    // Answer bodies in messages and log lines are cut to about this many bytes.
    static constexpr std::size_t kMaxMessageBytes = 1024;
    static std::string CutForLog(std::string text);

    static constexpr double kDownloadTimeoutSeconds = 120;
    static constexpr std::size_t kDownloadMaxBytes = 64u * 1024 * 1024;

    // The erased form of a request once its record is serialised.
    struct Job {
        RequestType type = RequestType::GetGameConfig;
        HttpMethod method = HttpMethod::Post;
        std::string url;
        std::string json;  // the serialised record; empty for Get
        bool inBackground = false;
        RequestHeaders headers;
        // Reads an answer's text; throws when it cannot. The returned action calls the success callback.
        std::function<std::function<void()>(const std::string&)> read;
        std::function<void()> succeedEmpty;  // background sends
        ErrorCallback error;
    };

protected:
    void OnSingletonCreate() override { KeepAcrossLoads(); }

private:
    static void Fail(const ErrorCallback& error, Data::Error::SDKError kind);
    static void LogPreparing(RequestType type, bool inBackground);
    static void Run(std::string url, Job job);
    Engine::Routine Worker(std::shared_ptr<Job> job, bool encrypted, std::string body, double timeout);
    Engine::Routine DownloadWorker(std::string url, std::function<void(std::vector<std::uint8_t>)> onComplete,
                                   std::function<void()> onError);
    Engine::Routine TrackWorker(std::string url);

    int _requestMethod = 1;
};

namespace detail {
template <class T>
std::string SerializeRecord(const T& data) {
    if constexpr (Json::Record<T>)
        return Json::Serialize(data);
    else
        return Json::Value(data).dump();
}
template <class X>
X ReadRecord(const std::string& text) {
    if constexpr (Json::Record<X>)
        return Json::Deserialize<X>(text);
    else
        return Json::Parse(text).template get<X>();
}
}  // namespace detail

template <class X, class T>
void RequestRunner::MakeRequest(RequestType type, HttpMethod method, const T* data, bool inBackground,
                                SuccessCallback<X> success, ErrorCallback error, RequestHeaders headers) {
    const auto& settings = Data::Settings::Instance();
    std::string url = Data::HTTP::HttpPaths::GetURL(type, settings.DebugMode, settings.DevelopmentMode);
    if (url.empty()) {
        Log::Instance().Error("Empty URL. Something is seriously wrong!", "MakeRequest");
        Fail(error, Data::Error::SDKError::InvalidRequestURL);
        return;
    }
    MakeRequest<X, T>(url, type, method, data, inBackground, std::move(success), std::move(error),
                      std::move(headers));
}

template <class X, class T>
void RequestRunner::MakeRequest(const std::string& url, RequestType type, HttpMethod method, const T* data,
                                bool inBackground, SuccessCallback<X> success, ErrorCallback error,
                                RequestHeaders headers) {
    LogPreparing(type, inBackground);
    Job job;
    job.type = type;
    job.method = method;
    job.inBackground = inBackground;
    job.headers = std::move(headers);
    job.error = error;
    if (method == HttpMethod::Post && data) {
        try {
            job.json = detail::SerializeRecord(*data);
        } catch (const std::exception& e) {
            Log::Instance().Exception(e, "MakeRequest");
            Log::Instance().Error("JSON Serialization failed.", "MakeRequest");
            Fail(error, Data::Error::SDKError::JSONSerializationError);
            return;
        }
    }
    auto shared = std::make_shared<SuccessCallback<X>>(std::move(success));
    job.read = [shared](const std::string& text) -> std::function<void()> {
        auto record = std::make_shared<X>(detail::ReadRecord<X>(text));
        return [shared, record] {
            if (*shared) (*shared)(std::move(*record));
        };
    };
    job.succeedEmpty = [shared] {
        if (*shared) (*shared)(std::nullopt);
    };
    Run(url, std::move(job));
}

}  // namespace Qez::Components
