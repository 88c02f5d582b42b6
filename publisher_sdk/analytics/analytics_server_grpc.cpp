/*
 * Copies an event envelope block by block into the tracker's protobuf message and hands that to
 * the QezGRPC singleton. The class keeps no state of its own: Init prepares the singleton and Send
 * passes it one finished message per event, with no storing or retrying here.
 */
#include "publisher_sdk/analytics/analytics_server_grpc.h"

namespace Qez::Analytics {

namespace {
// The generated string setters have no way to take an absent value, so an absent text and an empty
// one look the same to the receiver.
std::string Text(const std::optional<std::string>& value) {
    return value.value_or("");
}
void CopyMap(const Json::OrderedMap& from, google::protobuf::Map<std::string, std::string>& to) {
    // Indexing creates or overwrites the entry. A protobuf map has no defined order, so the
    // insertion order of the source map is lost.
    for (auto& [key, value] : from.Entries()) to[key] = Text(value);
}
}  // namespace

void AnalyticsServergRPCImpl::Init() {
    QezGRPC::Instance()->InitFromProtocol();
}

void AnalyticsServergRPCImpl::Send(std::shared_ptr<const EventBase> item) {
    // A null event is ignored here, because the conversion dereferences it.
    if (item) QezGRPC::Instance()->Send(ToTrackerEvent(*item));
}

Proto::Event AnalyticsServergRPCImpl::ToTrackerEvent(const EventBase& item) {
    Proto::Event ev;
    const auto& at = item.Attribution;
    // The mutable accessor creates the sub-message, so the attribution block is present even when
    // no attribution is known.
    auto* attribution = ev.mutable_attribution();
    attribution->set_adgroup(Text(at.AdGroup));
    attribution->set_campaign(Text(at.Campaign));
    attribution->set_creative(Text(at.Creative));
    attribution->set_network(Text(at.Network));
    attribution->set_clicklabel(Text(at.ClickLabel));
    attribution->set_trackername(Text(at.TrackerName));
    attribution->set_trackertoken(Text(at.TrackerToken));
    attribution->set_adid(Text(at.AdId));

    const auto& d = item.Device;
    auto* device = ev.mutable_device();
    device->set_carrier(d.Carrier);
    device->set_language(d.DeviceLanguage);
    device->set_locale(d.Locale);
    device->set_model(d.DeviceModel);
    device->set_istablet(d.IsTablet);
    device->set_operatingsystem(d.OperatingSystem);
    device->set_wifistate(d.IsWifi);
    device->set_deviceid(d.DeviceId);
    device->set_operatingsystemversion(d.OperatingSystemVersion);

    const auto& a = item.App;
    auto* app = ev.mutable_appinfo();
    app->set_appversion(a.AppVersion);
    app->set_id(a.Id);
    app->set_sdkversion(a.SdkVersion);
    app->set_engineversion(a.EngineVersion);
    app->set_gameid(a.ZovGameId);

    ev.mutable_location()->set_country("");
    ev.set_platform(item.Platform);
    ev.set_timestamp(item.Time);
    // EventType() is virtual, so this is the name given by the concrete event class.
    ev.set_type(item.EventType());
    ev.set_id(item.Id);
    // The envelope's value is signed and the message field is set as unsigned: 0 stays 0, but -1
    // would become 18446744073709551615.
    ev.set_firsteventtimestamp(static_cast<std::uint64_t>(item.FirstEventTimestamp));
    ev.set_userid(Text(item.UserId));
    CopyMap(item.EventData, *ev.mutable_eventdata());
    CopyMap(item.UserProperties, *ev.mutable_userproperties());
    return ev;
}

}  // namespace Qez::Analytics
