#pragma once
// Web requests over libcurl: one multi handle, moved on once per frame on the main thread, so every
// answer is delivered on the main thread without locks. Only http and https are spoken, and TLS peer
// and host verification is always on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

// One part of a multipart form.
struct HttpFormField {
    std::string name;
    std::string data;
    std::string fileName;     // empty: a plain field
    std::string contentType;  // empty: libcurl's default
};

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // The raw upload of a POST (sent with a Content-Length, never chunked).
    std::string body;
    // When not empty the POST carries this multipart form instead of `body`.
    std::vector<HttpFormField> form;
    // Zero: no time limit.
    std::chrono::milliseconds timeout{0};
    // Zero: no size limit; a larger answer fails the request.
    std::size_t maxBytes = 0;
};

struct HttpResponse {
    long status = 0;         // 0 when no answer arrived
    std::string statusLine;  // as the server sent it, for example "HTTP/1.1 204 No Content"
    std::string body;
    std::string error;  // the transport's error text; empty when the exchange completed
    double elapsedSeconds = 0;
};

using HttpRequestId = std::uint64_t;

class HttpClient {
public:
    using Callback = std::function<void(HttpResponse)>;

    // Starts the transfer at once; `done` runs exactly once on the main thread, in a later pump (also
    // for an address that cannot be used). Returns an id for Cancel.
    static HttpRequestId Send(HttpRequest request, Callback done);
    // Drops a transfer; its callback is not called.
    static void Cancel(HttpRequestId id);
    static std::size_t InFlight();
    // Moves every transfer on and delivers what has ended. The frame loop calls it in its input phase.
    static void Pump();
    // For test code only: trust the certificates of this CA file instead of the system's. No setting
    // reaches it, and verification stays on.
    static void SetTestCaFile(std::string path);
    // Cancels everything (engine reset).
    static void Reset();
};

}  // namespace Engine
