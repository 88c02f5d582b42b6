/*
 * Turns event lists into one JSON array text and back. Read and ReadShared first try ReadText,
 * which scans the characters directly, and parse a whole document only when it returns nothing.
 * ReadShared also pairs each event with the slice of text it came from, as Of does for a new
 * event, so that Join can rebuild an array by copying slices. Those slices are views, valid only
 * while their owner string lives.
 */
#include "publisher_sdk/analytics/stored_events.h"

#include "publisher_sdk/components/json_record_text.h"

namespace Qez::Analytics {

namespace {
// Events read together are made in blocks, one allocation for many envelopes instead of one each;
// each event shares its block's ownership.
class EventBlocks {
public:
    // A full block is replaced, not grown, because growing would move events that earlier pointers
    // still refer to. With a capacity of 16, the 17th event starts a second block, and the first
    // lives on through the events shared from it.
    RestoredEvent& Make() {
        if (!_block || _block->size() == _block->capacity()) {
            _block = std::make_shared<std::vector<RestoredEvent>>();
            _block->reserve(kBlock);
        }
        return _block->emplace_back(std::string());
    }
    // Counts on the current block, so it must be called before the next Make. One surviving event
    // keeps its whole block in memory.
    EventPtr Share(const RestoredEvent& event) const { return EventPtr(_block, &event); }

private:
    static constexpr std::size_t kBlock = 16;
    std::shared_ptr<std::vector<RestoredEvent>> _block;
};
}  // namespace

// Declines (see TextReader) rather than throws: the document parse then gives the error.
std::optional<std::vector<EventPtr>> StoredEvents::ReadText(const std::string& text,
                                                            std::vector<std::string_view>* texts) {
    Json::TextReader in(text);
    std::vector<EventPtr> out;
    Json::detail::Repeated<EventBase> repeated;
    EventBlocks blocks;
    if (!in.Eat('[')) return std::nullopt;
    if (!in.Eat(']')) {
        do {
            const char* begin = in.Next();
            RestoredEvent& event = blocks.Make();
            bool typed = false;
            // Takes the type once and only as a string; a second "event_type", a null or another
            // kind of value makes ReadText give up on the whole array.
            auto type = [&](std::string_view key, Json::TextReader& r) {
                if (key != "event_type") return r.Skip();
                if (typed || r.Peek('n') || !r.String(event._type)) return false;
                typed = true;
                return true;
            };
            if (!Json::detail::ReadRecordText(in, static_cast<EventBase&>(event), type, &repeated) || !typed)
                return std::nullopt;
            repeated.previous = &event;
            if (texts) texts->emplace_back(begin, static_cast<std::size_t>(in.Here() - begin));
            out.push_back(blocks.Share(event));
        } while (in.Eat(','));
        if (!in.Eat(']')) return std::nullopt;
    }
    if (!in.AtEnd()) return std::nullopt;
    return out;
}

std::string StoredEvents::Write(const std::vector<EventPtr>& events) {
    std::string out;
    // A size estimate only: three events reserve 3902 characters, and longer text still grows the
    // string.
    out.reserve(events.size() * 1300 + 2);
    out += '[';
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i) out += ',';
        Json::detail::WriteRecordText(out, *events[i]);  // what Serialize() gives, with no copy
    }
    out += ']';
    return out;
}

StoredEvent StoredEvent::Of(EventPtr event) {
    auto owner = std::make_shared<const std::string>(event->Serialize());
    // The view points into the shared string, so moving the owner pointer below leaves it valid.
    std::string_view text = *owner;
    return {std::move(event), std::move(owner), text};
}

std::string StoredEvents::Join(const std::vector<std::string_view>& texts) {
    // Exact size: two brackets plus the commas, so texts of 10 and 20 characters need 33. The
    // empty case is split off because size() - 1 would wrap around.
    std::size_t size = 2 + (texts.empty() ? 0 : texts.size() - 1);
    for (auto t : texts) size += t.size();
    std::string out;
    out.reserve(size);
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ',';
        out += texts[i];
    }
    out += ']';
    return out;
}

std::vector<StoredEvent> StoredEvents::ReadShared(std::shared_ptr<const std::string> text) {
    std::vector<std::string_view> texts;
    std::vector<EventPtr> events;
    if (auto read = ReadText(*text, &texts)) {
        events = std::move(*read);
    } else {
        events = Read(*text);
        // Also discards slices collected before ReadText gave up, so that both lists match in
        // length.
        texts.assign(events.size(), std::string_view());
    }
    std::vector<StoredEvent> out;
    out.reserve(events.size());
    // Every event with a slice shares the one input string, which stays in memory until the last
    // of them is gone.
    for (std::size_t i = 0; i < events.size(); ++i)
        out.push_back({std::move(events[i]), texts[i].empty() ? nullptr : text, texts[i]});
    return out;
}

std::vector<EventPtr> StoredEvents::Read(const std::string& text) {
    if (auto events = ReadText(text)) return std::move(*events);
    Json::Value json = Json::Parse(text);
    if (!json.is_array())
        throw Json::RecordFormatError(std::string("expected an array, got ") + json.type_name());
    std::vector<EventPtr> out;
    out.reserve(json.size());
    for (const Json::Value& item : json) {
        if (!item.is_object()) throw Json::RecordFormatError("expected an event object");
        // The type is needed before the event can be built. One bad element throws, so no partial
        // list is returned.
        auto type = item.find("event_type");
        if (type == item.end() || !type->is_string())
            throw Json::RecordFormatError("\"event_type\": expected a string");
        auto event = std::make_shared<RestoredEvent>(type->get<std::string>());
        Json::FromJson(item, *event);
        out.push_back(std::move(event));
    }
    return out;
}

}  // namespace Qez::Analytics
