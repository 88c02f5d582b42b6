#pragma once
// A video player component: a URL, prepare (answered later by the platform's decoder), play, stop,
// the texture it draws into, and its started and error notifications. The desktop decoder reports
// an error for a missing file and otherwise plays nothing visible; tests install the scripted one.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/render/texture.h"

namespace Qez::Platform {

class VideoDecoder {
public:
    // ok, error message.
    using Done = std::function<void(bool, const std::string&)>;
    virtual ~VideoDecoder() = default;
    virtual void Prepare(const std::string& url, Done done) = 0;

    static VideoDecoder& Instance();
    static void SetInstance(std::shared_ptr<VideoDecoder> decoder);
};

// "file://" addresses only: prepared in the next frame when the file exists, else an error.
class DesktopVideoDecoder : public VideoDecoder {
public:
    void Prepare(const std::string& url, Done done) override;
};

// Answers after `frames` frames with success or `error` (when set), or never.
class ScriptedVideoDecoder : public VideoDecoder {
public:
    int frames = 1;
    bool never = false;
    std::string error;
    std::vector<std::string> prepared;

    void Prepare(const std::string& url, Done done) override;
};

class VideoPlayer : public Engine::Behaviour {
public:
    const std::string& Url() const { return _url; }
    void SetUrl(std::string url);
    void Prepare();
    bool IsPrepared() const { return _prepared; }
    bool IsPlaying() const { return _playing; }
    void Play();
    void Stop();
    const std::shared_ptr<Engine::Texture2D>& Texture() const { return _texture; }

    Engine::Event<> Started;
    Engine::Event<const std::string&> ErrorReceived;

private:
    std::string _url;
    bool _prepared = false;
    bool _playing = false;
    int _generation = 0;
    std::shared_ptr<Engine::Texture2D> _texture;
};

}  // namespace Qez::Platform
