/*
 * Plays a video in name only: a player component asks the decoder in use to prepare its URL, and a
 * good answer gives it a texture and lets Play raise Started. The decoders here answer through a
 * coroutine at least one frame later. A generation number ties each answer to the Prepare call
 * that asked for it, so SetUrl, Stop or a newer Prepare makes an answer still on its way count for
 * nothing.
 */
#include "publisher_sdk/platform/video_player.h"

#include <filesystem>

#include "engine/runtime/awaitables.h"
#include "engine/runtime/routine.h"
#include "publisher_sdk/components/coroutine_runner.h"
#include "publisher_sdk/platform/service_slot.h"

namespace Qez::Platform {

namespace {
void AfterFrames(int frames, std::function<void()> action) {
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // parameters into its own frame while captures would die with the lambda object.
    auto body = [](int count, std::function<void()> act) -> Engine::Routine {
        // A count of 0 or less still waits one frame.
        co_await Engine::Frames(count < 1 ? 1 : count);
        act();
    };
    Components::CoroutineRunner::Instance()->Begin(body(frames, std::move(action)));
}
}  // namespace

using DecoderSlot = detail::ServiceSlot<VideoDecoder, DesktopVideoDecoder>;
VideoDecoder& VideoDecoder::Instance() {
    return *DecoderSlot::Shared();
}
void VideoDecoder::SetInstance(std::shared_ptr<VideoDecoder> decoder) {
    DecoderSlot::Set(std::move(decoder));
}

void DesktopVideoDecoder::Prepare(const std::string& url, Done done) {
    static constexpr std::string_view kFile = "file://";
    std::string error;
    if (url.rfind(kFile, 0) != 0) {
        error = "Only local files can be played: " + url;
    } else {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(url.substr(kFile.size()), ec)) error = "File not found: " + url;
    }
    AfterFrames(1, [done = std::move(done), error] {
        if (done) done(error.empty(), error);
    });
}

void ScriptedVideoDecoder::Prepare(const std::string& url, Done done) {
    prepared.push_back(url);
    if (never) return;
    // The error is copied now, so changing the field later does not alter an answer already
    // scheduled.
    AfterFrames(frames, [done = std::move(done), error = error] {
        if (done) done(error.empty(), error);
    });
}

void VideoPlayer::SetUrl(std::string url) {
    Stop();
    _url = std::move(url);
    _prepared = false;
}

void VideoPlayer::Prepare() {
    int generation = ++_generation;
    _prepared = false;
    Engine::Ref<VideoPlayer> self(this);
    VideoDecoder::Instance().Prepare(_url, [self, generation](bool ok, const std::string& error) {
        VideoPlayer* player = self.Get();
        // If Prepare took generation 1 and Stop then made it 2, the answer carrying 1 is dropped,
        // its error included.
        if (!player || generation != player->_generation) return;
        if (!ok) {
            player->ErrorReceived.Raise(error);
            return;
        }
        if (!player->_texture) player->_texture = std::make_shared<Engine::Texture2D>(16, 9);
        player->_prepared = true;
    });
}

void VideoPlayer::Play() {
    // Stop leaves _prepared set, so a prepared video can be played again without another Prepare.
    if (!_prepared || _playing) return;
    _playing = true;
    Started.Raise();
}

void VideoPlayer::Stop() {
    ++_generation;
    _playing = false;
}

}  // namespace Qez::Platform
