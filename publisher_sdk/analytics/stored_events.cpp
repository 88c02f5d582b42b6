#include "publisher_sdk/analytics/stored_events.h"

namespace Qez::Analytics {

std::string StoredEvents::Write(const std::vector<EventPtr>& events) {
    std::string out;
    out.reserve(events.size() * 1300 + 2);
    out += '[';
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i) out += ',';
        out += events[i]->Serialize();
    }
    out += ']';
    return out;
}

std::vector<EventPtr> StoredEvents::Read(const std::string& text) {
    Json::Value json = Json::Value::parse(text);
    if (!json.is_array())
        throw Json::RecordFormatError(std::string("expected an array, got ") + json.type_name());
    std::vector<EventPtr> out;
    out.reserve(json.size());
    for (const Json::Value& item : json) {
        if (!item.is_object()) throw Json::RecordFormatError("expected an event object");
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
