/*
 * Keeps a list of event texts in memory and mirrors it into one preference key from a background
 * thread. Put and Remove change the list under the mutex, raise the generation and wake the
 * writer, which snapshots the list, joins it outside the lock and then publishes the generation it
 * has written. Because the writer takes the newest state, several changes made during one save are
 * covered by the next. The id index views strings inside the list's entries, so list and index
 * have to change together. SplitArray does the reverse of the join for text read back from the
 * key.
 */
#include "publisher_sdk/analytics/parked_events.h"

#include "engine/platform/player_prefs.h"
#include "publisher_sdk/components/json_record.h"

namespace Qez::Analytics {

ParkedEvents::Text ParkedEvents::Text::Own(std::string text) {
    auto owner = std::make_shared<const std::string>(std::move(text));
    // The view points into the shared string, not into the pointer, so moving `owner` in the next
    // statement leaves it valid, even for short strings stored inside the object.
    std::string_view view = *owner;
    return {std::move(owner), view, nullptr};
}

ParkedEvents::Text ParkedEvents::Text::Later(std::function<std::string()> make) {
    Text t;
    // Copies of this Text share one Lazy, so the text is made once however many snapshots hold it.
    t.lazy = std::make_shared<Lazy>();
    t.lazy->make = std::move(make);
    return t;
}

std::string_view ParkedEvents::Text::View() const {
    if (!lazy) return text;
    // An exception leaving call_once would leave the flag unset and escape into the writer thread,
    // ending the process, so it is caught inside. A text that failed stays empty and Run skips it.
    std::call_once(lazy->once, [l = lazy.get()] {
        try {
            l->text = l->make();
        } catch (...) {
            l->text.clear();  // nothing to store for it
        }
        // Releases whatever the function captured; it is not needed again once the flag is set.
        l->make = nullptr;
    });
    return lazy->text;
}

// The thread starts inside the initializer list. That works because `_writer` is declared last, so
// the mutex, the conditions and the list exist before Run touches them.
ParkedEvents::ParkedEvents(std::string key, bool deleteWhenEmpty)
    : _key(std::move(key)), _deleteWhenEmpty(deleteWhenEmpty), _writer([this] { Run(); }) {}

ParkedEvents::~ParkedEvents() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex so the writer cannot miss it between testing its condition and going
        // to sleep. Run still saves pending changes before it returns.
        _stopping = true;
    }
    _work.notify_all();
    if (_writer.joinable()) _writer.join();
}

std::uint64_t ParkedEvents::Put(const std::string& id, Text text) {
    std::uint64_t generation;
    {
        std::lock_guard lock(_mutex);
        if (auto it = _byId.find(id); it != _byId.end()) {
            // A replaced text keeps its old place in the list, so the stored order is that of
            // first keeping.
            it->second->text = std::move(text);
        } else {
            _entries.push_back({id, std::move(text)});
            auto last = std::prev(_entries.end());
            // The key has to view the id inside the list node, not the argument, which may be gone
            // after the call. List nodes do not move, so the view holds until the entry is erased.
            _byId.emplace(last->id, last);
        }
        generation = ++_generation;
    }
    _work.notify_one();
    return generation;
}

std::uint64_t ParkedEvents::Remove(const std::string& id) {
    std::uint64_t generation;
    {
        std::lock_guard lock(_mutex);
        auto it = _byId.find(id);
        // Nothing changed, so no save is started; the caller gets the current generation, which
        // covers an earlier removal of the same id.
        if (it == _byId.end()) return _generation;
        auto entry = it->second;
        // The index goes first, since its key views the id that erasing the entry destroys.
        _byId.erase(it);
        _entries.erase(entry);
        generation = ++_generation;
    }
    _work.notify_one();
    return generation;
}

void ParkedEvents::Adopt(const std::string& id, Text text) {
    std::lock_guard lock(_mutex);
    if (_byId.count(id)) return;
    // The generation is left alone and the writer is not woken; the next Put or effective Remove
    // writes these texts along with its own change.
    _entries.push_back({id, std::move(text)});
    auto last = std::prev(_entries.end());
    _byId.emplace(last->id, last);
}

bool ParkedEvents::Has(const std::string& id) const {
    std::lock_guard lock(_mutex);
    return _byId.count(id) > 0;
}

std::size_t ParkedEvents::Size() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

std::uint64_t ParkedEvents::Generation() const {
    std::lock_guard lock(_mutex);
    return _generation;
}

void ParkedEvents::Flush() {
    std::unique_lock lock(_mutex);
    // Fixed on entry, so later changes do not prolong the wait: with generation 7 on entry it
    // returns once 7 is stored, even if a Put has made it 8.
    const std::uint64_t wanted = _generation;
    _done.wait(lock, [&] { return _stored.load() >= wanted || _stopping; });
}

void ParkedEvents::Run() {
    std::vector<Text> texts;
    std::string joined;
    std::unique_lock lock(_mutex);
    for (;;) {
        _work.wait(lock, [&] { return _stopping || _stored.load() < _generation; });
        // Saving comes before stopping: the loop ends only when stopping is set and nothing is
        // left to store.
        if (_stored.load() >= _generation) {
            if (_stopping) return;
            continue;
        }
        // A snapshot under the lock (shared texts, no copies); the join and the save behind it.
        const std::uint64_t generation = _generation;
        texts.clear();
        texts.reserve(_entries.size());
        for (const Entry& e : _entries) texts.push_back(e.text);
        lock.unlock();

        if (texts.empty() && _deleteWhenEmpty) {
            Engine::PlayerPrefs::DeleteKey(_key);
        } else {
            // Two brackets plus one comma per text, one more than needed: two texts of 10
            // characters reserve 24 and use 23.
            std::size_t size = 2 + texts.size();
            // View makes the lazy texts here, with the mutex free, so a slow one does not hold up
            // Put.
            for (const Text& t : texts) size += t.View().size();
            joined.clear();
            joined.reserve(size);
            joined += '[';
            bool first = true;
            for (const Text& t : texts) {
                // Skipped before the comma is written, as an empty element would make the array
                // invalid JSON.
                if (t.View().empty()) continue;
                if (!first) joined += ',';
                first = false;
                joined += t.View();
            }
            joined += ']';
            Engine::PlayerPrefs::SetString(_key, joined);
        }
        // A failed save keeps the values in memory and logs; the next change writes them again.
        Engine::PlayerPrefs::Save();
        // Drops the snapshot before locking again, so texts removed meanwhile are freed without
        // holding the mutex.
        texts.clear();

        lock.lock();
        // Stores the snapshot's generation, not the current one. Changes made during the save
        // remain above it, and the wait condition lets the loop run again at once.
        _stored.store(generation);
        _done.notify_all();
    }
}

// The results are views into `text`, which has to outlive them. Commas split only at depth 0: `[
// {"a":[1,2]} , 5 ]` gives `{"a":[1,2]}` and `5`.
std::vector<std::string_view> ParkedEvents::SplitArray(std::string_view text) {
    const std::size_t open = text.find_first_not_of(" \t\r\n");
    if (open == std::string_view::npos || text[open] != '[') return {};
    const std::string_view body = text.substr(open + 1);
    std::vector<std::string_view> out;
    int depth = 0;
    bool closed = false;
    std::size_t start = std::string_view::npos;
    Json::ScanOutsideStrings(body, [&](std::size_t i, char c) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return true;
        if (depth == 0 && (c == ',' || c == ']')) {
            if (start != std::string_view::npos) {
                std::string_view element = body.substr(start, i - start);
                // The element begins with a non-blank character, so the search finds one and the
                // subtraction cannot go wrong.
                element.remove_suffix(element.size() - (element.find_last_not_of(" \t\r\n") + 1));
                out.push_back(element);
            }
            start = std::string_view::npos;
            closed = c == ']';
            return !closed;
        }
        if (start == std::string_view::npos) start = i;
        if (c == '[' || c == '{')
            ++depth;
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        return true;
    });
    // Without the closing bracket the text was cut short, and the elements found so far are
    // dropped too.
    if (!closed) return {};
    return out;
}

}  // namespace Qez::Analytics
