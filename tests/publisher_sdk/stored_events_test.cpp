// The HTTP offline buffer read back: the text reader must give exactly what reading the whole
// document gives, or the document's error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "publisher_sdk/analytics/stored_events.h"

using namespace Qez;
using Analytics::EventPtr;
using Analytics::RestoredEvent;
using Analytics::StoredEvents;

namespace {

// The buffer read as one document, each envelope through its field table.
std::vector<EventPtr> ReadAsDocument(const std::string& text) {
    Json::Value json = Json::Value::parse(text);
    if (!json.is_array()) throw Json::RecordFormatError("not an array");
    std::vector<EventPtr> out;
    for (const Json::Value& item : json) {
        if (!item.is_object()) throw Json::RecordFormatError("not an object");
        auto type = item.find("event_type");
        if (type == item.end() || !type->is_string()) throw Json::RecordFormatError("no type");
        auto event = std::make_shared<RestoredEvent>(type->get<std::string>());
        Json::FromJson(item, *event);
        out.push_back(std::move(event));
    }
    return out;
}

// Every value the envelope holds, with its type: two reads agree when these agree.
std::vector<std::string> Describe(const std::vector<EventPtr>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e->EventType() + " " + e->Serialize());
    return out;
}

const std::string kEnvelope =
    R"({"event_id":"a1","event_timestamp":1798410015064,"event_type":"level_event","user_id":"u",)"
    R"("first_event_timestamp":-5,"device":{"model":"Test Phone","wifi_state":"0","is_tablet":"1"},)"
    R"("location":{"continent":null,"country":"FR","region":null,"city":null},)"
    R"("app_info":{"id":"com.example","app_version":"1.0"},"platform":"android",)"
    R"("attribution":{"ad_id":null,"network":"organic"},)"
    R"("event_data":{"level":"3","mode":"Chef"},"user_properties":{"advertising_id":null,"is_lat":"0"}})";

// `count` envelopes, each with its own id and level.
std::string Envelopes(int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        std::string e = kEnvelope;
        e.replace(e.find("\"a1\""), 4, "\"id" + std::to_string(i) + "\"");
        e.replace(e.find("\"level\":\"3\""), 11, "\"level\":\"" + std::to_string(i) + "\"");
        out += (i ? "," : "") + e;
    }
    return out + "]";
}

}  // namespace

TEST(StoredEvents, TheTextReaderGivesWhatTheDocumentGives) {
    const std::vector<std::string> texts = {
        "[]",
        " \n[ ]\t",
        "[" + kEnvelope + "]",
        "[" + kEnvelope + "," + kEnvelope + "]",
        // Blanks everywhere, keys in another order, keys the table does not read, keys missing.
        " [ { \"event_type\" : \"t\" , \"extra\" : { \"a\" : [ 1 , -2.5e3 , true , null , { } , [ ] ] } ,"
        " \"event_id\" : \"x\" } ] ",
        R"([{"platform":"ios","event_type":"first","event_data":{}}])",
        // Escapes, including a surrogate pair, and UTF-8 as it is.
        R"([{"event_type":"tap \"q\" \\ \/ \b\f\n\r\t \u00e9 \ud83c\udf73 \u0000","event_id":"é🍳"}])",
        R"([{"event_type":"t","event_data":{"k\u0041":"v\u000a","":""}}])",
        // Nulls: a string member reads empty, an optional one absent, a map keeps them.
        R"([{"event_type":"t","event_id":null,"user_id":null,"user_properties":{"n":null}}])",
        // Numbers as the document holds them.
        R"([{"event_type":"t","event_timestamp":-0,"first_event_timestamp":9223372036854775807}])",
        R"([{"event_type":"t","event_timestamp":-9223372036854775808}])",
        // A key given twice: the document keeps the last value.
        R"([{"event_type":"t","event_id":"first","event_id":"last"}])",
        R"([{"event_type":"a","event_type":"b"}])",
        R"([{"event_type":"t","event_data":{"k":"1","k":"2","j":"3"}}])",
        // Envelopes stored together repeat their blocks. A repeat is the same value; a missing key, a
        // null or the same value written otherwise is not the value before.
        Envelopes(130),
        R"([{"event_type":"a","user_id":"u","device":{"model":"m","carrier":"c"},"user_properties":{"k":"1"}},)"
        R"({"event_type":"b","user_id":"u","device":{"model":"m","carrier":"c"},"user_properties":{"k":"1"}},)"
        R"({"event_type":"c","user_properties":{"k":"1"}},)"
        R"({"event_type":"d","user_id":"u","device":{"model":"m","carrier":"c"}}])",
        R"([{"event_type":"a","user_id":"u"},{"event_type":"a","user_id":null},{"event_type":"a","user_id":"u"}])",
        R"([{"event_type":"a","user_id":"u"},{"event_type":"a","user_id":"uv"},{"event_type":"a","user_id":"u"}])",
        R"([{"event_type":"a","device":{"model":"m"},"event_data":{"k":"1"}},)"
        R"({"event_type":"b","device":{"model":"m" },"event_data":{"k":"1","j":"2"}}])",
        R"([{"event_type":"a","event_timestamp":1},{"event_type":"a","event_timestamp":12}])",
        R"([{"event_type":"a","device":{"model":"m"},"user_id":"u"},)"
        R"({"user_id":"u","event_type":"a","device":{"model":"m"}}])",
        R"([{"event_type":"a","user_id":"u"},{"event_type":"a","user\u005fid":"u"}])",
        R"([{"event_type":"a","device":{"model":"m"}},{"event_type":"a","device":{"model":"m"},"device":{"model":"n"}}])",
        R"([{"event_type":"a","device":{"model":"m"}},{"event_type":"a","device":{"model":"m"}])",
        // Errors of the document: syntax, types, ranges, text after the array.
        "",
        "{}",
        "[1]",
        "[{\"event_id\":\"a\"}]",
        R"([{"event_type":null}])",
        R"([{"event_type":"t","event_timestamp":"no"}])",
        R"([{"event_type":"t","event_timestamp":1.5}])",
        R"([{"event_type":"t","event_timestamp":1e3}])",
        R"([{"event_type":"t","event_timestamp":9223372036854775808}])",
        R"([{"event_type":"t","event_timestamp":01}])",
        R"([{"event_type":"t","device":"phone"}])",
        R"([{"event_type":"t","event_data":{"k":1}}])",
        R"([{"event_type":"t","event_id":"\ud83c"}])",
        R"([{"event_type":"t","event_id":"\udf73"}])",
        R"([{"event_type":"t","event_id":"\x"}])",
        "[{\"event_type\":\"t\",\"event_id\":\"a\tb\"}]",
        "[{\"event_type\":\"t\",\"event_id\":\"\xC3\"}]",
        "[{\"event_type\":\"t\",\"event_id\":\"\xC0\xAF\"}]",
        "[{\"event_type\":\"t\",\"event_id\":\"\xED\xA0\x80\"}]",
        "[{\"event_type\":\"t\"}] x",
        "[{\"event_type\":\"t\"},]",
        "[{\"event_type\":\"t\",}]",
        "[{\"event_type\":\"t\",\"extra\":[1,]}]",
        "[{\"event_type\":\"t\",\"extra\":tru}]",
        "[{\"event_type\":\"t\"}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::vector<std::string> expected;
        bool documentThrows = false;
        try {
            expected = Describe(ReadAsDocument(text));
        } catch (const std::exception&) {
            documentThrows = true;
        }
        if (documentThrows) {
            EXPECT_ANY_THROW(StoredEvents::Read(text));
            EXPECT_ANY_THROW(StoredEvents::ReadShared(std::make_shared<const std::string>(text)));
            continue;
        }
        EXPECT_EQ(Describe(StoredEvents::Read(text)), expected);

        // Each event's own text, kept to be stored again, is exactly that event; joined, the texts
        // are the buffer again.
        auto shared = StoredEvents::ReadShared(std::make_shared<const std::string>(text));
        std::vector<EventPtr> events;
        std::vector<std::string_view> own;
        std::vector<Analytics::StoredEvent> written;  // where only the document could read the text
        written.reserve(shared.size());
        for (auto& e : shared) {
            events.push_back(e.event);
            if (e.text.empty()) {
                written.push_back(Analytics::StoredEvent::Of(e.event));
                own.push_back(written.back().text);
            } else {
                own.push_back(e.text);
                EXPECT_EQ(Describe(StoredEvents::Read("[" + std::string(e.text) + "]")), Describe({e.event}));
            }
        }
        EXPECT_EQ(Describe(events), expected);
        EXPECT_EQ(Describe(StoredEvents::Read(StoredEvents::Join(own))), expected);
    }
}

// Events read together share their storage: one kept alone must outlive the others and the text.
TEST(StoredEvents, AnEventReadBackOutlivesTheOthersAndItsText) {
    const std::string text = Envelopes(130);
    const std::string expected = StoredEvents::Read(text)[100]->Serialize();
    EventPtr kept;
    {
        auto read = StoredEvents::ReadShared(std::make_shared<const std::string>(text));
        ASSERT_EQ(read.size(), 130u);
        ASSERT_FALSE(read[100].text.empty());
        kept = read[100].event;
    }
    EXPECT_EQ(kept->Id, "id100");
    EXPECT_EQ(kept->Serialize(), expected);
    EXPECT_EQ(kept->EventType(), "level_event");
}
