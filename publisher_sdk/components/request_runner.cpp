/*
 * Turns a prepared request into an HTTP transfer and its answer into one callback. Run takes a Job
 * whose record is already serialised, chooses the plain or encrypted body, then either hands it to
 * the background service or starts Worker as a routine. Worker waits for the transfer, decodes a
 * good answer on a separate thread and returns to the routine before calling back. Download and
 * AttributionTrack start and await their transfers the same way but need no Job. The state kept
 * here between requests is the table of time-out overrides.
 */
#include "publisher_sdk/components/request_runner.h"

#include <atomic>
#include <exception>
#include <thread>
#include <unordered_map>

#include "engine/core/format.h"
#include "engine/platform/http_client.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/time.h"
#include "publisher_sdk/crypto/crpyto.h"
#include "publisher_sdk/internal/analytics/device_data_util.h"
#include "publisher_sdk/internal/utils/utils.h"

namespace Qez::Components {

using Data::Error::SDKError;
using Data::HTTP::HttpError;
using Engine::Format;

namespace {

// Made on first use and deliberately never deleted, so code that runs during process exit cannot
// find the map already destroyed. There is no lock around it.
std::unordered_map<int, double>& TimeoutOverrides() {
    static auto* m = new std::unordered_map<int, double>();
    return *m;
}
// The constant exists for its initialiser, which adds the hook when the program loads, so
// overrides do not outlive an engine reset.
const bool registered = [] {
    Engine::AddResetHook([] { TimeoutOverrides().clear(); });
    return true;
}();

// One transfer awaited by a routine; dropping the wait (the routine stopped) drops the transfer.
struct Exchange {
    std::optional<Engine::HttpResponse> response;
    Engine::HttpRequestId id = 0;
    ~Exchange() {
        // An exchange that has its response, or whose id is still 0, has nothing to cancel.
        if (!response && id) Engine::HttpClient::Cancel(id);
    }
};

// The handler holds the exchange weakly. A strong reference would keep it alive until the transfer
// ended, so dropping the routine would no longer reach the destructor that cancels. An answer that
// comes after the exchange is gone is discarded.
std::shared_ptr<Exchange> Start(Engine::HttpRequest request) {
    auto exchange = std::make_shared<Exchange>();
    std::weak_ptr<Exchange> weak = exchange;
    exchange->id = Engine::HttpClient::Send(std::move(request), [weak](Engine::HttpResponse r) {
        if (auto e = weak.lock()) e->response = std::move(r);
    });
    return exchange;
}

// The answer's text and record made on a thread of its own: a large or deeply worked answer must not
// hold a frame. Dropping it (the routine stopped) waits for the thread, which ends in bounded time.
struct Decoding {
    std::string text;
    // Set only when the answer was read into a record; at most one of this, error and
    // undecryptable describes the outcome.
    std::function<void()> succeed;
    std::exception_ptr error;
    bool undecryptable = false;
    std::atomic<bool> done{false};
    std::thread worker;
    // Destroying a joinable std::thread ends the process, so a dropped decoding has to join first.
    ~Decoding() {
        if (worker.joinable()) worker.join();
    }
};

std::string AgentHeader() {
    using Internal::Analytics::DeviceDataUtil;
    return Format("{0} {1} {2} {3}", DeviceDataUtil::BundleId(), DeviceDataUtil::AppVersion(), "Android",
                  Data::Settings::Instance().ZovGameId);
}

}  // namespace

double RequestRunner::TimeoutSeconds(RequestType type) {
    auto& overrides = TimeoutOverrides();
    // Presence decides, not the value: a stored 0 is still an override.
    if (auto it = overrides.find(static_cast<int>(type)); it != overrides.end()) return it->second;
    return Data::HTTP::RequestTimeoutSeconds(type);
}

void RequestRunner::SetTimeoutOverride(RequestType type, std::optional<double> seconds) {
    if (seconds)
        TimeoutOverrides()[static_cast<int>(type)] = *seconds;
    else
        TimeoutOverrides().erase(static_cast<int>(type));
}

std::size_t RequestRunner::MaxAnswerBytes() {
    const int configured = Data::Settings::Instance().MaxAnswerBytes;
    // The sign is tested before the cast, because a setting of -1 would otherwise become the
    // largest size_t and lift the limit altogether.
    return configured > 0 ? static_cast<std::size_t>(configured) : kDefaultMaxAnswerBytes;
}

// Example: in a 2000-byte text whose bytes 1023 to 1025 form one character, byte 1024 is a
// continuation byte, so the cut moves back to 1023 and the result ends in "... (2000 bytes)". The
// suffix comes on top of the limit.
std::string RequestRunner::CutForLog(std::string text) {
    if (text.size() <= kMaxMessageBytes) return text;
    std::size_t cut = kMaxMessageBytes;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    const std::size_t total = text.size();
    text.resize(cut);
    text += Format("... ({0} bytes)", total);
    return text;
}

// Makes the same address lookup as MakeRequest, so under unchanged settings a false here means
// that the request will not fail for want of an address.
bool RequestRunner::SkipWithoutAddress(RequestType type, const std::string& what, const std::string& tag) {
    const auto& settings = Data::Settings::Instance();
    if (!Data::HTTP::HttpPaths::GetURL(type, settings.DebugMode, settings.DevelopmentMode).empty()) return false;
    Log::Instance().Info(what + ": no service address is set; skipped.", tag);
    return true;
}

// For failures before anything is sent, hence no HTTP part in the error. The callback runs inside
// the caller's own call, not later from a routine.
void RequestRunner::Fail(const ErrorCallback& error, SDKError kind) {
    if (error) error(RequestError{kind, std::nullopt});
}

void RequestRunner::LogPreparing(RequestType type, bool inBackground) {
    const auto& settings = Data::Settings::Instance();
    Log::Instance().Debug(
        Format("Preparing for request {0}. Debug Mode: {1} Dev Mode: {2} Background: {3}",
               Data::HTTP::ToString(type), settings.DebugMode, settings.DevelopmentMode, inBackground),
        "MakeRequest");
}

void RequestRunner::Run(std::string url, Job job) {
    auto& log = Log::Instance();
    const auto& settings = Data::Settings::Instance();
    std::string body;
    // In debug and development mode the body goes out as plain JSON, and the answer is read as plain
    // JSON too: what is sent decides the content type and whether the answer gets decrypted.
    bool encrypted = false;
    // A Get skips this block: its body stays empty, and because encrypted stays false its answer
    // is read as plain JSON.
    if (job.method == HttpMethod::Post) {
        log.Debug(Format("Serialized data. Length: {0}", job.json.size()), "MakeRequest");
        log.Debug(job.json, "MakeRequest");
        if (job.json.empty()) {
            log.Error("Empty JSON Data. Something is wrong!", "MakeRequest");
            Fail(job.error, SDKError::JSONNoDataError);
            return;
        }
        if (settings.DebugMode || settings.DevelopmentMode) {
            body = job.json;
        } else {
            body = Crypto::Crpyto::Encrypt(job.json);
            if (body.empty()) {
                log.Error("Empty encrypted data. Something is wrong!", "MakeRequest");
                Fail(job.error, SDKError::EncryptionError);
                return;
            }
            log.Debug(body, "MakeRequest");
            encrypted = true;
        }
    }
    // MakeRequest checks addresses it looks up itself, but one passed in by the caller is first
    // checked here.
    if (url.empty()) {
        log.Error("Empty URL. Something is seriously wrong!", "MakeRequest");
        Fail(job.error, SDKError::InvalidRequestURL);
        return;
    }
    double timeout = TimeoutSeconds(job.type);
    // A background send reports success before the hand-over and gets no answer, so success here
    // does not mean delivery. The service receives only the address and body; the job's headers
    // and the time-out are not passed on.
    if (job.inBackground) {
        job.succeedEmpty();
        Internal::Utils::DeviceUtils::StartQezService(url, body);
        return;
    }
    // The routine outlives this call, so the job moves to shared ownership. MakeRequest leaves the
    // job's url empty; it is filled in here.
    auto shared = std::make_shared<Job>(std::move(job));
    shared->url = std::move(url);
    RequestRunner* runner = Instance();
    runner->StartRoutine(runner->Worker(std::move(shared), encrypted, std::move(body), timeout));
}

Engine::Routine RequestRunner::Worker(std::shared_ptr<Job> job, bool encrypted, std::string body,
                                      double timeout) {
    auto& log = Log::Instance();
    std::string id = Internal::Utils::NewGuid();
    log.Debug(Format("Making {0} request to {1}. Id: {2} Timeout: {3}", Data::HTTP::ToString(job->method),
                     job->url, id, timeout),
              "Worker");

    Engine::HttpRequest request;
    request.url = job->url;
    // Seconds become whole milliseconds, cut off rather than rounded: 2.5 gives 2500, and 0.0004
    // gives 0.
    request.timeout = std::chrono::milliseconds(static_cast<long long>(timeout * 1000));
    request.maxBytes = MaxAnswerBytes();
    // The request kind alone decides on a form, which then goes out as POST whatever the job's
    // method. Otherwise a Post carries the raw body and a Get carries none.
    bool form = Data::HTTP::UsesFormBody(job->type);
    if (form) {
        request.method = "POST";
        request.form = {Engine::HttpFormField{"data", body, "data.bin", "application/octet-stream"}};
    } else if (job->method == HttpMethod::Post) {
        request.method = "POST";
        request.body = body;
        request.headers.emplace_back("Content-Type", encrypted ? "text/plain" : "application/json");
    }
    request.headers.emplace_back("X-Qez-Agent", AgentHeader());
    // The caller's headers are appended after the ones above and do not replace an entry of the
    // same name.
    for (auto& [name, value] : job->headers) request.headers.emplace_back(name, value);

    double started = Engine::Time::UnscaledTime();
    auto exchange = Start(std::move(request));
    Engine::WaitUntil arrived([exchange] { return exchange->response.has_value(); });
    co_await arrived;
    // Moving the contents out leaves the optional engaged, so the exchange's destructor still sees
    // a finished transfer and does not cancel it.
    Engine::HttpResponse response = std::move(*exchange->response);

    log.Debug(Format("Request returned ({0}) in {1}s with response code {2}", id,
                     Engine::Time::UnscaledTime() - started, response.status),
              "Worker");
    if (response.body.empty())
        log.Debug("Request " + id + " did not receive any data!", "Worker");
    else
        log.Debug(Format("Received data size: {0}", response.body.size()), "Worker");

    // Only status 200 counts as success here; even a 201 or 204 goes to the error callback below.
    if (response.error.empty() && response.status == 200) {
        auto decoding = std::make_shared<Decoding>();
        const std::string key = encrypted ? Crypto::Crpyto::Key() : std::string();
        Decoding* d = decoding.get();
        // The thread uses job and response by reference inside this routine's frame. That holds
        // because decoding is declared after both: if the routine is dropped, it is destroyed
        // first and its destructor joins the thread. The key is declared later still and would be
        // gone by then, so it is captured by copy.
        d->worker = std::thread([d, &job, &response, encrypted, key] {
            try {
                d->text = encrypted ? Crypto::Crpyto::Decrypt(response.body, key) : response.body;
                // An empty decryption result is taken as failure. An empty plain body has no such
                // test and goes on to read.
                if (encrypted && d->text.empty())
                    d->undecryptable = true;
                else
                    d->succeed = job->read(d->text);
            } catch (...) {
                // An exception leaving a thread's function would terminate the process, so it is
                // carried back to the routine instead.
                d->error = std::current_exception();
            }
            // Must stay the last step: the routine reads the other fields only after it has seen
            // this flag.
            d->done.store(true);
        });
        Engine::WaitUntil decoded([d] { return d->done.load(); });
        co_await decoded;
        // The flag is already set, so the thread has only to return and this join hardly blocks
        // the frame.
        d->worker.join();
        if (encrypted)
            log.Debug("Decrypted request contents: " + CutForLog(d->text), "Worker");
        else
            log.Debug(CutForLog(d->text), "Worker");
        std::optional<RequestError> failure;
        // DecryptionError covers only an empty result; a Decrypt that throws ends up as Exception,
        // like an answer that cannot be read.
        if (d->undecryptable) {
            failure = RequestError{SDKError::DecryptionError, HttpError{static_cast<int>(response.status), ""}};
        } else if (d->error) {
            try {
                // Rethrowing is the way to get at the exception's type for the log. One not
                // derived from std::exception goes unlogged but is still reported as a failure.
                std::rethrow_exception(d->error);
            } catch (const std::exception& e) {
                log.Exception(e, "Worker");
            } catch (...) {
            }
            failure = RequestError{SDKError::Exception, HttpError{static_cast<int>(response.status), ""}};
        }
        // Outside the decoding: a throwing success callback must not turn into an error callback.
        if (failure) {
            if (job->error) job->error(*failure);
        } else {
            log.Debug("Invoking request success callback for " + id + ".", "Worker");
            // The action moves the record into the success callback, so it must not be run twice.
            d->succeed();
        }
        co_return;
    }

    std::string message = response.error;
    // The body wins over the transport error, and the status line is the last resort: a 503 with
    // the body "busy" reports "busy", an empty one its status line.
    if (!response.body.empty()) message = response.body;
    // A status other than 200 without a body or transport error still says what happened.
    if (message.empty()) message = response.statusLine;
    message = CutForLog(std::move(message));
    log.Warn("Invoking request error callback for " + id + ". Message: " + message, "Worker");
    if (job->error)
        job->error(
            RequestError{SDKError::RequestError, HttpError{static_cast<int>(response.status), message}});
}

void RequestRunner::Download(const std::string& url,
                             std::function<void(std::vector<std::uint8_t>)> onComplete,
                             std::function<void()> onError) {
    RequestRunner* runner = Instance();
    runner->StartRoutine(runner->DownloadWorker(url, std::move(onComplete), std::move(onError)));
}

// Takes its arguments by value because a coroutine keeps its parameters in its frame; a reference
// could dangle once Download has returned.
Engine::Routine RequestRunner::DownloadWorker(std::string url,
                                              std::function<void(std::vector<std::uint8_t>)> onComplete,
                                              std::function<void()> onError) {
    Log::Instance().Debug("Downloading file from url " + url, "Download");
    Engine::HttpRequest request;
    request.url = url;
    request.timeout = std::chrono::milliseconds(static_cast<long long>(kDownloadTimeoutSeconds * 1000));
    request.maxBytes = kDownloadMaxBytes;
    auto exchange = Start(std::move(request));
    Engine::WaitUntil arrived([exchange] { return exchange->response.has_value(); });
    co_await arrived;
    const Engine::HttpResponse& response = *exchange->response;
    // Unlike Worker, this accepts the whole range 200 to 299, so a 204 completes with an empty
    // vector.
    if (!response.error.empty() || response.status < 200 || response.status >= 300) {
        Log::Instance().Debug(
            "Download failed: " + (response.error.empty() ? response.statusLine : response.error),
            "Download");
        if (onError) onError();
        co_return;
    }
    if (onComplete) onComplete(std::vector<std::uint8_t>(response.body.begin(), response.body.end()));
}

void RequestRunner::AttributionTrack(const std::string& url) {
    RequestRunner* runner = Instance();
    runner->StartRoutine(runner->TrackWorker(url));
}

Engine::Routine RequestRunner::TrackWorker(std::string url) {
    Engine::HttpRequest request;
    request.url = url;
    // Fixed here; the time-out overrides do not apply to tracking calls.
    request.timeout = std::chrono::seconds(5);
    auto exchange = Start(std::move(request));
    Engine::WaitUntil arrived([exchange] { return exchange->response.has_value(); });
    co_await arrived;
    const Engine::HttpResponse& response = *exchange->response;
    if (response.error.empty() && response.status == 200)
        Log::Instance().Debug("Tracking call succeeded: " + url, "AttributionTrack");
    else
        Log::Instance().Debug("Tracking call failed: " + url + " " + response.error, "AttributionTrack");
}

}  // namespace Qez::Components
