#pragma once
// The HTTP transport's offline buffer as text: a JSON array of envelopes. An envelope's "event_type"
// is its type tag: reading gives back each event with its stored id, time, type, blocks and maps.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publisher_sdk/analytics/event_base.h"

namespace Qez::Analytics {

using EventPtr = std::shared_ptr<const EventBase>;

// An event read back from storage: the envelope as it was sent, under its stored type name.
class RestoredEvent : public EventBase {
public:
    explicit RestoredEvent(std::string type) : EventBase(Blank{}), _type(std::move(type)) {}
    std::string EventType() const override { return _type; }

private:
    friend struct StoredEvents;  // sets the type when it comes after other keys in the text
    std::string _type;
};

// An event with the text it is stored as: written from the event once (an event does not change after
// it is made), or the very text it was read from, a view into `owner`. Storing it again then copies
// text instead of writing the event afresh.
struct StoredEvent {
    EventPtr event;
    std::shared_ptr<const std::string> owner;
    std::string_view text;

    static StoredEvent Of(EventPtr event);
};

struct StoredEvents {
    static std::string Write(const std::vector<EventPtr>& events);
    // The same array from the events' stored texts.
    static std::string Join(const std::vector<std::string_view>& texts);
    // Throws (a parse error or Json::RecordFormatError) when the text is not such an array.
    static std::vector<EventPtr> Read(const std::string& text);
    // As Read, with each event's own text in `text` (empty where only the document parse could read
    // the array).
    static std::vector<StoredEvent> ReadShared(std::shared_ptr<const std::string> text);

private:
    // The array straight from its text; nothing where the document parse must decide.
    static std::optional<std::vector<EventPtr>> ReadText(const std::string& text,
                                                         std::vector<std::string_view>* texts = nullptr);
};

}  // namespace Qez::Analytics
