#include "publisher_sdk/analytics/parked_events.h"

#include "engine/platform/player_prefs.h"

namespace Qez::Analytics {

ParkedEvents::Text ParkedEvents::Text::Own(std::string text) {
    auto owner = std::make_shared<const std::string>(std::move(text));
    std::string_view view = *owner;
    return {std::move(owner), view};
}

ParkedEvents::ParkedEvents(std::string key, bool deleteWhenEmpty)
    : _key(std::move(key)), _deleteWhenEmpty(deleteWhenEmpty), _writer([this] { Run(); }) {}

ParkedEvents::~ParkedEvents() {
    {
        std::lock_guard lock(_mutex);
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
            it->second->text = std::move(text);
        } else {
            _entries.push_back({id, std::move(text)});
            auto last = std::prev(_entries.end());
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
        if (it == _byId.end()) return _generation;
        auto entry = it->second;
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
    const std::uint64_t wanted = _generation;
    _done.wait(lock, [&] { return _stored.load() >= wanted || _stopping; });
}

void ParkedEvents::Run() {
    std::vector<Text> texts;
    std::string joined;
    std::unique_lock lock(_mutex);
    for (;;) {
        _work.wait(lock, [&] { return _stopping || _stored.load() < _generation; });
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
            std::size_t size = 2 + texts.size();
            for (const Text& t : texts) size += t.text.size();
            joined.clear();
            joined.reserve(size);
            joined += '[';
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (i) joined += ',';
                joined += texts[i].text;
            }
            joined += ']';
            Engine::PlayerPrefs::SetString(_key, joined);
        }
        // A failed save keeps the values in memory and logs; the next change writes them again.
        Engine::PlayerPrefs::Save();
        texts.clear();

        lock.lock();
        _stored.store(generation);
        _done.notify_all();
    }
}

std::vector<std::string_view> ParkedEvents::SplitArray(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos || text[i] != '[') return {};
    int depth = 0;
    bool inString = false;
    std::size_t start = std::string_view::npos;
    for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (start == std::string_view::npos && depth == 0 && c != ']' && c != ',') start = i;
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == ',' || c == ']')) {
            if (start != std::string_view::npos) {
                std::string_view element = text.substr(start, i - start);
                while (!element.empty() && (element.back() == ' ' || element.back() == '\n' ||
                                            element.back() == '\r' || element.back() == '\t'))
                    element.remove_suffix(1);
                out.push_back(element);
            }
            start = std::string_view::npos;
            if (c == ']') return out;
        }
    }
    return {};
}

}  // namespace Qez::Analytics
