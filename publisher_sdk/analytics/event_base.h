#pragma once
// The envelope every analytics event carries, filled when the event is made: ids and time, the
// device, app, location and attribution blocks, the user properties, and the event's own parameters.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "publisher_sdk/analytics/analytics_types.h"
#include "publisher_sdk/analytics/records.h"
#include "publisher_sdk/components/json_record.h"

namespace Qez::Analytics {

class EventBase {
public:
    EventBase();
    virtual ~EventBase() = default;
    EventBase(const EventBase&) = default;

    virtual std::string EventType() const { return "event_base"; }

    std::string Id;
    std::int64_t Time = 0;
    std::optional<std::string> UserId;
    std::int64_t FirstEventTimestamp = 0;
    DeviceData Device;
    GeoLocation Location;
    AppInfo App;
    std::string Platform = "android";
    Data::Attribution::UserAttribution Attribution;
    Json::OrderedMap EventData;
    Json::OrderedMap UserProperties;

    // Adds one parameter; false (nothing changes) when the key is already there.
    bool AppendData(const EventParameter& parameter);
    // Adds a caller's extras after the event's own parameters; an extra that repeats a key keeps the
    // event's value and is dropped with a warning.
    void AppendExtras(const ExtraParams& extras);

    // The envelope as JSON, keys in the order above; Serialize() gives the same as compact text.
    Json::Value ToJson() const;
    std::string Serialize() const;

    static constexpr auto Fields() {
        using R = EventBase;
        using Json::Field;
        return std::make_tuple(Field("event_id", &R::Id), Field("event_timestamp", &R::Time),
                               Json::Getter("event_type", &R::EventType), Field("user_id", &R::UserId),
                               Field("first_event_timestamp", &R::FirstEventTimestamp),
                               Field("device", &R::Device), Field("location", &R::Location),
                               Field("app_info", &R::App), Field("platform", &R::Platform),
                               Field("attribution", &R::Attribution), Field("event_data", &R::EventData),
                               Field("user_properties", &R::UserProperties));
    }

protected:
    // An envelope with nothing filled in, for events read back from storage.
    struct Blank {};
    explicit EventBase(Blank) {}
};

inline Json::Value EventBase::ToJson() const {
    return Json::ToJson(*this);
}
inline std::string EventBase::Serialize() const {
    return Json::Serialize(*this);
}

}  // namespace Qez::Analytics
