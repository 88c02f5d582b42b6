#pragma once
// The platform's advertising identifier with its limited-tracking flag. The request answers later on
// the main thread, or never; a platform that cannot serve it says so at once. The desktop id is made
// once and kept in the data folder; tests install the scripted double.
#include <functional>
#include <memory>
#include <string>

namespace Qez::Platform {

class AdvertisingId {
public:
    // id (may be empty), tracking enabled, error text.
    using Callback = std::function<void(const std::string&, bool, const std::string&)>;
    virtual ~AdvertisingId() = default;
    // False when the platform cannot serve the request (the callback is then never called).
    virtual bool Request(Callback callback) = 0;

    static AdvertisingId& Instance();
    static void SetInstance(std::shared_ptr<AdvertisingId> service);
};

// Answers in the next frame with an id made once and kept in "advertising_id" in the data folder;
// tracking is enabled.
class DesktopAdvertisingId : public AdvertisingId {
public:
    bool Request(Callback callback) override;
};

// Answers as scripted: with the id and flag after `frames` frames, "unsupported" at once, or never.
class ScriptedAdvertisingId : public AdvertisingId {
public:
    enum class Mode { Answer, Unsupported, Never };
    Mode mode = Mode::Answer;
    std::string id = "38400000-8cf0-11bd-b23e-10b96e40000d";
    bool trackingEnabled = true;
    int frames = 1;
    int requests = 0;

    bool Request(Callback callback) override;
};

}  // namespace Qez::Platform
