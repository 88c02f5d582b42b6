#include "publisher_sdk/analytics/stored_events.h"

#include "publisher_sdk/components/json_record_text.h"

namespace Qez::Analytics {

// Declines (see TextReader) rather than throws: the document parse then gives the error.
std::optional<std::vector<EventPtr>> StoredEvents::ReadText(const std::string& text) {
    Json::TextReader in(text);
    std::vector<EventPtr> out;
    if (!in.Eat('[')) return std::nullopt;
    if (!in.Eat(']')) {
        do {
            auto event = std::make_shared<RestoredEvent>(std::string());
            bool typed = false;
            auto type = [&](std::string_view key, Json::TextReader& r) {
                if (key != "event_type") return r.Skip();
                if (typed || r.Peek('n') || !r.String(event->_type)) return false;
                typed = true;
                return true;
            };
            if (!Json::detail::ReadRecordText(in, static_cast<EventBase&>(*event), type) || !typed)
                return std::nullopt;
            out.push_back(std::move(event));
        } while (in.Eat(','));
        if (!in.Eat(']')) return std::nullopt;
    }
    if (!in.AtEnd()) return std::nullopt;
    return out;
}

std::string StoredEvents::Write(const std::vector<EventPtr>& events) {
    std::string out;
    out.reserve(events.size() * 1300 + 2);
    out += '[';
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i) out += ',';
        Json::detail::WriteRecordText(out, *events[i]);  // what Serialize() gives, with no copy
    }
    out += ']';
    return out;
}

std::vector<EventPtr> StoredEvents::Read(const std::string& text) {
    if (auto events = ReadText(text)) return std::move(*events);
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
