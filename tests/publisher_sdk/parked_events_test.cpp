/*
 * Checks how parked events are cut out of a stored JSON array and how the store writes them back
 * to the player prefs. Entries are kept under an id in order of arrival; adding or removing one
 * changes the store first, and the write follows later. A test must therefore call Flush, or let
 * the store go out of scope, before it reads the prefs.
 */
#include "publisher_sdk/analytics/parked_events.h"

#include <gtest/gtest.h>

#include "engine/platform/player_prefs.h"
#include "engine/testing/test_world.h"

using Qez::Analytics::ParkedEvents;

// Brackets, commas and escaped quotes inside a string must not end an element, as in the fourth
// row. Spaces around elements are dropped, but the text inside them is kept as it is. An array cut
// off before its closing bracket gives nothing, even if its first element is complete.
TEST(ParkedEvents, SplitsAnArrayIntoItsElementTexts) {
    struct Row {
        std::string text;
        std::vector<std::string> elements;
    };
    const Row rows[] = {
        {"[]", {}},
        {" [ ] ", {}},
        {R"([{"a":1},{"b":[1,2]}])", {R"({"a":1})", R"({"b":[1,2]})"}},
        {R"([ {"s":"x,]}{\"y"} , {"t":"\\"} ])", {R"({"s":"x,]}{\"y"})", R"({"t":"\\"})"}},
        {"[\n{\"k\":{\"n\":{}}}\n]", {R"({"k":{"n":{}}})"}},
        {R"(["plain", 12, null])", {R"("plain")", "12", "null"}},
        {"{\"not\":\"an array\"}", {}},
        {"[{\"cut\":1}", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto got = ParkedEvents::SplitArray(row.text);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), row.elements);
    }
}

TEST(ParkedEvents, WritesBehindTheCallerAndKeepsTheOrderOfArrival) {
    Engine::Testing::TestWorld world;
    for (bool deleteWhenEmpty : {true, false}) {
        SCOPED_TRACE(deleteWhenEmpty);
        // A key for each pass, since both passes share one world and its prefs.
        const std::string key = deleteWhenEmpty ? "Test.Parked.Deleting" : "Test.Parked.Keeping";
        {
            ParkedEvents store(key, deleteWhenEmpty);
            store.Adopt("old", ParkedEvents::Text::Own(R"({"id":"old"})"));
            EXPECT_FALSE(Engine::PlayerPrefs::HasKey(key)) << "adopting writes nothing";
            store.Put("a", ParkedEvents::Text::Own(R"({"id":"a"})"));
            // The text is supplied by a function here, and it still takes its place after "a".
            const auto b = store.Put("b", ParkedEvents::Text::Later([] { return std::string(R"({"id":"b"})"); }));
            store.Flush();
            EXPECT_TRUE(store.IsStored(b));
            EXPECT_EQ(Engine::PlayerPrefs::GetString(key), R"([{"id":"old"},{"id":"a"},{"id":"b"}])");

            store.Put("a", ParkedEvents::Text::Own(R"({"id":"a","v":2})"));  // replaced in place
            store.Remove("old");
            store.Remove("missing");
            store.Flush();
            EXPECT_EQ(Engine::PlayerPrefs::GetString(key), R"([{"id":"a","v":2},{"id":"b"}])");
            EXPECT_EQ(store.Size(), 2u);

            store.Remove("a");
            store.Remove("b");
        }  // going waits for the last write
        EXPECT_EQ(Engine::PlayerPrefs::HasKey(key), !deleteWhenEmpty);
        if (!deleteWhenEmpty) {
            EXPECT_EQ(Engine::PlayerPrefs::GetString(key), "[]");
        }
        // In the journal, not only in memory: a killed process's next start reads it.
        Engine::PlayerPrefs::Reload();
        EXPECT_EQ(Engine::PlayerPrefs::HasKey(key), !deleteWhenEmpty);
    }
}
