#pragma once
// The events a transport keeps until its server has them, stored under one preference key as a JSON
// array of their texts. The game thread only hands texts over and takes them back; a writer thread of
// the store joins them and saves the preferences, a batch at a time, so keeping an event costs the game
// no write however many wait. Each change gets a generation: once `IsStored(generation)` holds, it
// is in the preferences' journal and outlives a killed process (a few milliseconds after the change).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Qez::Analytics {

class ParkedEvents {
public:
    // One event's text: `text` views memory `owner` keeps alive; or, made by the writer the first
    // time it is needed, what `Later` gives (keeps the making off the game thread).
    struct Text {
        struct Lazy {
            std::function<std::string()> make;
            std::once_flag once;
            std::string text;
        };
        std::shared_ptr<const void> owner;
        std::string_view text;
        std::shared_ptr<Lazy> lazy;
        static Text Own(std::string text);
        static Text Later(std::function<std::string()> make);
        std::string_view View() const;
    };

    // `deleteWhenEmpty`: an empty list deletes the key; otherwise it is stored as "[]".
    ParkedEvents(std::string key, bool deleteWhenEmpty);
    // Waits for what was handed over to be stored, then stops the writer.
    ~ParkedEvents();
    ParkedEvents(const ParkedEvents&) = delete;
    ParkedEvents& operator=(const ParkedEvents&) = delete;

    // Keeps (or replaces) the text of `id`; the generation that stores it.
    std::uint64_t Put(const std::string& id, Text text);
    // Forgets `id` (nothing when it is not kept); the generation that stores that.
    std::uint64_t Remove(const std::string& id);
    // Texts read back from the key itself: kept without a write (an id already kept stays as it is).
    void Adopt(const std::string& id, Text text);

    bool Has(const std::string& id) const;
    std::size_t Size() const;
    // The generation of the last change handed over.
    std::uint64_t Generation() const;
    bool IsStored(std::uint64_t generation) const { return _stored.load() >= generation; }
    // Waits until every change handed over is stored (or its save failed).
    void Flush();

    // The elements of a JSON array's text, in order (empty when the text is not an array).
    static std::vector<std::string_view> SplitArray(std::string_view text);

private:
    struct Entry {
        std::string id;
        Text text;
    };
    void Changed();
    void Run();

    const std::string _key;
    const bool _deleteWhenEmpty;
    mutable std::mutex _mutex;
    std::condition_variable _work, _done;
    std::list<Entry> _entries;  // in the order they were kept
    std::unordered_map<std::string_view, std::list<Entry>::iterator> _byId;  // views the entries' ids
    std::uint64_t _generation = 0;
    std::atomic<std::uint64_t> _stored{0};
    bool _stopping = false;
    std::thread _writer;
};

}  // namespace Qez::Analytics
