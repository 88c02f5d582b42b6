/*
 * Pins down the byte format of the two save files, settings and player data, against files written
 * out by hand. Encoding must give exactly those bytes and decoding must give back the records.
 * Most damaged inputs are made by editing a golden file in one place, and the reader must answer
 * them with an empty optional rather than a half-read record. The last tests use the codec
 * directly with a class of their own, for long names and for values that do not fit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/save/nrbf.h"
#include "shell/save/save_records.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Tablewise::DecodeRecord;
using Tablewise::EncodeRecord;
using Tablewise::PlayerData;
using Tablewise::SettingsData;

// Gives the characters alone, with no length prefix or terminator. The caller writes the prefix:
// 0x16, which is 22, stands before the 22 letters of "Tablewise.SettingsData".
Bytes Ascii(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Joins the parts in order and adds nothing between them. The constants below are built with it at
// start-up in the order they are written, so a part has to stand above the file that uses it.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Replaces the one occurrence of `from` in `bytes` by `to`.
Bytes Edit(const Bytes& bytes, const Bytes& from, const Bytes& to) {
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    // EXPECT instead of ASSERT, because ASSERT needs a function that returns void. A missed target
    // still marks the test as failed.
    EXPECT_NE(at, bytes.end()) << "edit target not found";
    // Leaving here also keeps the search below from starting past the end.
    if (at == bytes.end()) return bytes;
    // Searches from one byte further on, not from behind the match, so an overlapping second
    // occurrence is noticed too.
    EXPECT_EQ(std::search(at + 1, bytes.end(), from.begin(), from.end()), bytes.end())
        << "edit target not unique";
    // The replacement may be longer, shorter or empty; an empty one cuts the target out. Length
    // prefixes are not adjusted, so an edit that changes a name's length has to include its prefix
    // unless the mismatch is wanted.
    Bytes out(bytes.begin(), at);
    out.insert(out.end(), to.begin(), to.end());
    out.insert(out.end(), at + static_cast<std::ptrdiff_t>(from.size()), bytes.end());
    return out;
}

// ---- The two files, written out record by record. Integers are little-endian; strings are
// ---- length-prefixed (7-bit groups) UTF-8.

// SerializationHeaderRecord: RecordType 0, RootId 1, HeaderId -1, MajorVersion 1, MinorVersion 0.
const Bytes kHeader = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                       0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// BinaryLibrary: RecordType 12, LibraryId 2, LibraryName (64 bytes).
const Bytes kLibrary = Cat({
    {0x0C, 0x02, 0x00, 0x00, 0x00, 0x40},
    Ascii("Tablewise, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"),
});

// ClassWithMembersAndTypes: RecordType 5, ObjectId 1, Name, MemberCount 3, MemberNames,
// BinaryTypeEnums (Primitive x3), AdditionalInfos (Boolean, Int32, Int32), LibraryId 2.
const Bytes kSettingsClass = Cat({
    {0x05, 0x01, 0x00, 0x00, 0x00},
    {0x16},
    Ascii("Tablewise.SettingsData"),
    {0x03, 0x00, 0x00, 0x00},
    {0x0D},
    Ascii("IsVibrationOn"),
    {0x12},
    Ascii("CurrentLevelNumber"),
    {0x13},
    Ascii("LastMaxOptionNumber"),
    {0x00, 0x00, 0x00},
    {0x01, 0x08, 0x08},
    {0x02, 0x00, 0x00, 0x00},
});

// ClassWithMembersAndTypes: RecordType 5, ObjectId 1, Name, MemberCount 1, MemberNames,
// BinaryTypeEnums (Primitive), AdditionalInfos (Int32), LibraryId 2.
const Bytes kPlayerClass = Cat({
    {0x05, 0x01, 0x00, 0x00, 0x00},
    {0x14},
    Ascii("Tablewise.PlayerData"),
    {0x01, 0x00, 0x00, 0x00},
    {0x0E},
    Ascii("CountCustomers"),
    {0x00},
    {0x08},
    {0x02, 0x00, 0x00, 0x00},
});

// MessageEnd: RecordType 11.
const Bytes kEnd = {0x0B};

// "/SaveData.byte" of a new player: vibration on, level 0, last max option 0.
const Bytes kSettingsNew = Cat({
    kHeader,
    kLibrary,
    kSettingsClass,
    {0x01},                    // IsVibrationOn = true
    {0x00, 0x00, 0x00, 0x00},  // CurrentLevelNumber = 0
    {0x00, 0x00, 0x00, 0x00},  // LastMaxOptionNumber = 0
    kEnd,
});

// "/SaveData.byte" after vibration off, 300 levels and the notice at option 3.
const Bytes kSettingsChanged = Cat({
    kHeader,
    kLibrary,
    kSettingsClass,
    {0x00},                    // IsVibrationOn = false
    {0x2C, 0x01, 0x00, 0x00},  // CurrentLevelNumber = 300
    {0x03, 0x00, 0x00, 0x00},  // LastMaxOptionNumber = 3
    kEnd,
});

// "/PlayerData.byte" of a new player: no customers.
const Bytes kPlayerNew = Cat({
    kHeader,
    kLibrary,
    kPlayerClass,
    {0x00, 0x00, 0x00, 0x00},  // CountCustomers = 0
    kEnd,
});

// "/PlayerData.byte" after 70000 customers.
const Bytes kPlayerChanged = Cat({
    kHeader,
    kLibrary,
    kPlayerClass,
    {0x70, 0x11, 0x01, 0x00},  // CountCustomers = 70000
    kEnd,
});

// The record that kSettingsChanged spells out, in member order. 300 is 0x012C, stored as 2C 01 00
// 00.
const SettingsData kSettingsChangedRecord{false, 300, 3};
// 70000 is 0x70 + 0x11 * 256 + 0x01 * 65536, that is 112 + 4352 + 65536, and so fills three of the
// four bytes.
const PlayerData kPlayerChangedRecord{70000};

// Tries both record types, so that damage to one file cannot go unnoticed by turning it into the
// other kind.
bool ReadsAsAnything(const Bytes& bytes) {
    return DecodeRecord<SettingsData>(bytes).has_value() || DecodeRecord<PlayerData>(bytes).has_value();
}

// The default-constructed records are what a new player starts with, so a changed default, such as
// vibration off, fails here as well.
TEST(SaveRecordsTest, NewPlayerRecordsEncodeToGoldenBytes) {
    EXPECT_EQ(EncodeRecord(SettingsData{}), kSettingsNew);
    EXPECT_EQ(EncodeRecord(PlayerData{}), kPlayerNew);
}

// 300 and 70000 need more than one byte, so a wrong byte order shows up here, which zeros could
// not reveal.
TEST(SaveRecordsTest, ChangedRecordsEncodeToGoldenBytes) {
    EXPECT_EQ(EncodeRecord(kSettingsChangedRecord), kSettingsChanged);
    EXPECT_EQ(EncodeRecord(kPlayerChangedRecord), kPlayerChanged);
}

// Decodes the handwritten bytes and not the encoder's output, so an error that encoder and decoder
// share would still be found.
TEST(SaveRecordsTest, GoldenBytesDecodeToRecords) {
    EXPECT_EQ(DecodeRecord<SettingsData>(kSettingsNew), SettingsData({true, 0, 0}));
    EXPECT_EQ(DecodeRecord<SettingsData>(kSettingsChanged), kSettingsChangedRecord);
    EXPECT_EQ(DecodeRecord<PlayerData>(kPlayerNew), PlayerData{0});
    EXPECT_EQ(DecodeRecord<PlayerData>(kPlayerChanged), kPlayerChangedRecord);
}

// Takes the numbers to both ends of the 32-bit range, where a lost sign or a dropped high byte
// would change the value.
TEST(SaveRecordsTest, RoundTripKeepsEveryValue) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    for (const SettingsData& s :
         {SettingsData{true, 0, 0}, SettingsData{false, 1, 2}, SettingsData{true, -1, kMax},
          SettingsData{false, kMin, kMin}, SettingsData{true, kMax, -7}}) {
        SCOPED_TRACE(testing::Message()
                     << s.IsVibrationOn << " " << s.CurrentLevelNumber << " " << s.LastMaxOptionNumber);
        EXPECT_EQ(DecodeRecord<SettingsData>(EncodeRecord(s)), s);
    }
    // 127 and 128 lie on either side of the 7-bit limit that the length prefixes have. Values must
    // ignore it and keep four bytes. 65536 sets only the third byte, and -1 sets every bit.
    for (std::int32_t count : {0, 1, 127, 128, 65536, -1, kMin, kMax}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(DecodeRecord<PlayerData>(EncodeRecord(PlayerData{count})), PlayerData{count});
    }
}

// Streams another writer may produce: the reader identifies the record by class and members only.
TEST(SaveRecordsTest, AcceptsOtherLibraryNamesAndConsistentIds) {
    // The whole library record is exchanged, with a prefix of 0x04 for the four letters, so the
    // rest of the file stays in step.
    const Bytes otherLibrary =
        Edit(kSettingsChanged, kLibrary, Cat({{0x0C, 0x02, 0x00, 0x00, 0x00, 0x04}, Ascii("Game")}));
    EXPECT_EQ(DecodeRecord<SettingsData>(otherLibrary), kSettingsChangedRecord);

    // A 200-byte library name takes a two-byte length prefix: 0xC8 0x01.
    const Bytes longLibrary =
        Edit(kPlayerChanged, kLibrary, Cat({{0x0C, 0x02, 0x00, 0x00, 0x00, 0xC8, 0x01}, Bytes(200, 'L')}));
    EXPECT_EQ(DecodeRecord<PlayerData>(longLibrary), kPlayerChangedRecord);

    // Library id 7 in both the library record and the class record.
    Bytes otherLibraryId =
        Edit(kPlayerChanged, {0x0C, 0x02, 0x00, 0x00, 0x00}, {0x0C, 0x07, 0x00, 0x00, 0x00});
    // The 0x08 in front is the type byte of the Int32 member. It makes the target unique, because
    // 02 00 00 00 alone also occurs in the library record.
    otherLibraryId = Edit(otherLibraryId, {0x08, 0x02, 0x00, 0x00, 0x00}, {0x08, 0x07, 0x00, 0x00, 0x00});
    EXPECT_EQ(DecodeRecord<PlayerData>(otherLibraryId), kPlayerChangedRecord);

    // Root id 5 in the header and as the class record's object id.
    Bytes otherRootId =
        Edit(kPlayerChanged, {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF}, {0x00, 0x05, 0x00, 0x00, 0x00, 0xFF});
    // The object id has to follow the root id: a header that names an object not in the file is
    // refused, as the damaged cases show.
    otherRootId =
        Edit(otherRootId, {0x05, 0x01, 0x00, 0x00, 0x00, 0x14}, {0x05, 0x05, 0x00, 0x00, 0x00, 0x14});
    EXPECT_EQ(DecodeRecord<PlayerData>(otherRootId), kPlayerChangedRecord);
}

// Cuts each file to every length from 0 up to one byte short. The longest cut lacks only
// MessageEnd: all values are there, and the file must still be refused.
TEST(SaveRecordsTest, EveryTruncationIsUnreadable) {
    for (const Bytes* file : {&kSettingsNew, &kSettingsChanged, &kPlayerNew, &kPlayerChanged}) {
        for (std::size_t n = 0; n < file->size(); ++n) {
            SCOPED_TRACE(testing::Message() << "file of " << file->size() << " bytes cut to " << n);
            // A buffer of exactly n bytes, so a read past the end is caught by the address sanitizer.
            const Bytes cut(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(ReadsAsAnything(cut));
        }
    }
}

// Names the record type that a damaged file is decoded as.
enum class Target { Settings, Player };

// One damaged file, with the name that a failure reports and its own copy of the bytes.
struct DamagedCase {
    const char* name;
    Target target;
    Bytes bytes;
};

TEST(SaveRecordsTest, DamagedFilesAreUnreadable) {
    // Each byte carries seven bits, lowest first: four times 0xFF gives 28 ones and 0x07 adds
    // three more, 31 in all. With 0x0F as the fifth byte there would be 32 ones, one bit more than
    // a signed length can hold.
    const Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 0x07};  // 2^31 - 1, the largest length the prefix can hold
    // An edit keeps the rest consistent where it can, so that only the intended check can refuse
    // the file. "longer class name" raises the prefix from 0x16 to 0x17 along with the added
    // character, and the case with root id 0 changes the object id to 0 as well. "six-byte length
    // prefix" still spells 64, so it is refused for its form and not its value.
    const std::vector<DamagedCase> cases = {
        {"empty", Target::Settings, {}},
        {"player file read as settings", Target::Settings, kPlayerNew},
        {"settings file read as player", Target::Player, kSettingsNew},

        // Class and member names.
        {"wrong class name", Target::Settings,
         Edit(kSettingsNew, Ascii("Tablewise.SettingsData"), Ascii("Tablewise.SettingsDatA"))},
        {"longer class name", Target::Settings,
         Edit(kSettingsNew, Cat({{0x16}, Ascii("Tablewise.SettingsData")}),
              Cat({{0x17}, Ascii("Tablewise.SettingsData2")}))},
        {"class name without namespace", Target::Player,
         Edit(kPlayerNew, Cat({{0x14}, Ascii("Tablewise.PlayerData")}), Cat({{0x0A}, Ascii("PlayerData")}))},
        {"wrong member name", Target::Settings,
         Edit(kSettingsNew, Ascii("CurrentLevelNumber"), Ascii("CurrentLevelNumbex"))},
        {"wrong member name in player file", Target::Player,
         Edit(kPlayerNew, Ascii("CountCustomers"), Ascii("CountCustomerz"))},
        {"members in another order", Target::Settings,
         Edit(kSettingsNew, Cat({{0x12}, Ascii("CurrentLevelNumber"), {0x13}, Ascii("LastMaxOptionNumber")}),
              Cat({{0x13}, Ascii("LastMaxOptionNumber"), {0x12}, Ascii("CurrentLevelNumber")}))},
        {"member count 2", Target::Settings,
         Edit(kSettingsNew, {0x03, 0x00, 0x00, 0x00, 0x0D}, {0x02, 0x00, 0x00, 0x00, 0x0D})},
        {"member count 4", Target::Settings,
         Edit(kSettingsNew, {0x03, 0x00, 0x00, 0x00, 0x0D}, {0x04, 0x00, 0x00, 0x00, 0x0D})},
        {"huge member count", Target::Settings,
         Edit(kSettingsNew, {0x03, 0x00, 0x00, 0x00, 0x0D}, {0xFF, 0xFF, 0xFF, 0x7F, 0x0D})},
        {"negative member count", Target::Player,
         Edit(kPlayerNew, {0x01, 0x00, 0x00, 0x00, 0x0E}, {0xFF, 0xFF, 0xFF, 0xFF, 0x0E})},

        // Member types.
        {"Int32 member typed Int64", Target::Settings,
         Edit(kSettingsNew, {0x01, 0x08, 0x08}, {0x01, 0x09, 0x08})},
        {"Boolean member typed Int32", Target::Settings,
         Edit(kSettingsNew, {0x01, 0x08, 0x08}, {0x08, 0x08, 0x08})},
        {"Int32 member typed Boolean", Target::Player,
         Edit(kPlayerNew, {0x00, 0x08, 0x02}, {0x00, 0x01, 0x02})},
        {"member of binary type String", Target::Settings,
         Edit(kSettingsNew, {0x00, 0x00, 0x00, 0x01, 0x08, 0x08}, {0x00, 0x01, 0x00, 0x01, 0x08, 0x08})},
        {"value sent as MemberPrimitiveTyped", Target::Player,
         Edit(kPlayerChanged, {0x70, 0x11, 0x01, 0x00, 0x0B}, {0x08, 0x08, 0x70, 0x11, 0x01, 0x00, 0x0B})},
        {"Boolean value 2", Target::Settings,
         Edit(kSettingsChanged, {0x02, 0x00, 0x00, 0x00, 0x00, 0x2C}, {0x02, 0x00, 0x00, 0x00, 0x02, 0x2C})},

        // Lengths.
        {"huge library name length", Target::Settings,
         Edit(kSettingsNew, {0x0C, 0x02, 0x00, 0x00, 0x00, 0x40},
              Cat({{0x0C, 0x02, 0x00, 0x00, 0x00}, huge}))},
        {"huge class name length", Target::Settings,
         Edit(kSettingsNew, Cat({{0x16}, Ascii("Tablewise.")}), Cat({huge, Ascii("Tablewise.")}))},
        {"huge member name length", Target::Player,
         Edit(kPlayerNew, Cat({{0x0E}, Ascii("Count")}), Cat({huge, Ascii("Count")}))},
        {"length prefix over 2^31 - 1", Target::Player,
         Edit(kPlayerNew, {0x0C, 0x02, 0x00, 0x00, 0x00, 0x40},
              {0x0C, 0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
        {"six-byte length prefix", Target::Player,
         Edit(kPlayerNew, {0x0C, 0x02, 0x00, 0x00, 0x00, 0x40},
              {0x0C, 0x02, 0x00, 0x00, 0x00, 0xC0, 0x80, 0x80, 0x80, 0x80, 0x00})},
        // 64 in the low 28 bits plus a bit past bit 31: a reader that drops the overflow would take it as 64.
        {"length prefix with bits past 32", Target::Player,
         Edit(kPlayerNew, {0x0C, 0x02, 0x00, 0x00, 0x00, 0x40},
              {0x0C, 0x02, 0x00, 0x00, 0x00, 0xC0, 0x80, 0x80, 0x80, 0x10})},
        {"name length one short", Target::Player,
         Edit(kPlayerNew, Cat({{0x14}, Ascii("Tablewise.PlayerData")}),
              Cat({{0x13}, Ascii("Tablewise.PlayerData")}))},

        // Record sequence and ids.
        {"no header", Target::Settings, Edit(kSettingsNew, kHeader, {})},
        {"no library record", Target::Settings, Edit(kSettingsNew, kLibrary, {})},
        {"header of another record type", Target::Player,
         Edit(kPlayerNew, {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF}, {0x01, 0x01, 0x00, 0x00, 0x00, 0xFF})},
        {"major version 2", Target::Player,
         Edit(kPlayerNew, kHeader,
              {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x00})},
        {"minor version 1", Target::Player,
         Edit(kPlayerNew, kHeader,
              {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
               0x00})},
        {"root id is not the object", Target::Player,
         Edit(kPlayerNew, {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF}, {0x00, 0x02, 0x00, 0x00, 0x00, 0xFF})},
        {"root id 0 (a method call stream)", Target::Player,
         Edit(Edit(kPlayerNew, {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF}, {0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}),
              {0x05, 0x01, 0x00, 0x00, 0x00, 0x14}, {0x05, 0x00, 0x00, 0x00, 0x00, 0x14})},
        {"class refers to another library", Target::Player,
         Edit(kPlayerNew, {0x08, 0x02, 0x00, 0x00, 0x00}, {0x08, 0x03, 0x00, 0x00, 0x00})},
        {"class record of another kind", Target::Player,
         Edit(kPlayerNew, {0x05, 0x01, 0x00, 0x00, 0x00, 0x14}, {0x03, 0x01, 0x00, 0x00, 0x00, 0x14})},
        {"ObjectNull in place of MessageEnd", Target::Player,
         Edit(kPlayerChanged, {0x01, 0x00, 0x0B}, {0x01, 0x00, 0x0A})},

        // Trailing bytes.
        {"one trailing zero", Target::Settings, Cat({kSettingsNew, {0x00}})},
        {"second MessageEnd", Target::Player, Cat({kPlayerNew, kEnd})},
        {"two streams in one file", Target::Player, Cat({kPlayerNew, kPlayerChanged})},
    };

    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Asks only the decoder the case names. ReadsAsAnything would not do here: a player file
        // read as settings is intact and decodes well as player data.
        if (c.target == Target::Settings) {
            EXPECT_EQ(DecodeRecord<SettingsData>(c.bytes), std::nullopt);
        } else {
            EXPECT_EQ(DecodeRecord<PlayerData>(c.bytes), std::nullopt);
        }
    }
}

// Every single-byte change of a new player's file: the reader refuses it, unless the byte is one it does not
// check (the header id, the library name's text) or a value, which it must read back as written.
template <class T>
void ExpectOnlyDataBytesAreTolerated(const Bytes& golden, std::size_t valueBytes, bool firstValueIsBoolean) {
    // The header starts with its record type at byte 0 and the root id at 1 to 4, so the header id
    // takes bytes 5 to 8.
    const std::size_t headerIdFirst = 5, headerIdLast = 8;
    // The 6 skips the library record's type byte, its four-byte id and the one-byte length prefix.
    // With a 17-byte header the text begins at 23 and, being 64 bytes long, ends at 86.
    const std::size_t libraryTextFirst = kHeader.size() + 6;
    const std::size_t libraryTextLast = kHeader.size() + kLibrary.size() - 1;
    // The last byte is MessageEnd, and the values lie directly before it. The player file has 143
    // bytes and one four-byte value, so its values take bytes 138 to 141.
    const std::size_t valuesFirst = golden.size() - 1 - valueBytes, valuesLast = golden.size() - 2;

    for (std::size_t at = 0; at < golden.size(); ++at) {
        const bool ignored =
            (at >= headerIdFirst && at <= headerIdLast) || (at >= libraryTextFirst && at <= libraryTextLast);
        const bool value = at >= valuesFirst && at <= valuesLast;
        for (int b = 0; b < 256; ++b) {
            // The unchanged byte would give the golden file itself, which is readable and would
            // fail the refusal check.
            if (b == golden[at]) continue;
            Bytes mutated = golden;
            mutated[at] = static_cast<std::uint8_t>(b);
            const std::optional<T> r = DecodeRecord<T>(mutated);
            // No SCOPED_TRACE here: building one per case makes the sweep slow under the sanitizers.
            if (ignored) {
                // The golden file holds a new player's record, so an ignored byte must leave
                // exactly T{}. That includes bytes of 0x80 and up, which make the library name
                // invalid UTF-8.
                EXPECT_EQ(r, T{}) << "byte " << at << " set to " << b;
            } else if (value && !(firstValueIsBoolean && at == valuesFirst && b > 1)) {
                // A Boolean admits only 0 and 1, so larger bytes there go to the refusal branch
                // instead. ASSERT leaves the function on failure, before the empty optional would
                // be dereferenced.
                ASSERT_TRUE(r.has_value()) << "byte " << at << " set to " << b;
                // Encoding the result again must give the mutated file, which proves the value
                // without working it out here. Byte 138 of the player file set to 0x2C reads as 44
                // customers and is written back as 2C 00 00 00.
                EXPECT_EQ(EncodeRecord(*r), mutated) << "byte " << at << " set to " << b;
            } else {
                // All other bytes belong to the structure: ids, lengths, names, types, versions
                // and the end mark. No change to them may pass.
                EXPECT_EQ(r, std::nullopt) << "byte " << at << " set to " << b;
            }
        }
    }
}

TEST(SaveRecordsTest, SingleByteChangesAreRefusedUnlessTheyAreData) {
    // The value bytes are 1 for the Boolean plus 4 for each of the two Int32 members, 9 in all.
    // The golden file passed in must be that of a default record, since the ignored bytes are
    // compared with T{}.
    ExpectOnlyDataBytesAreTolerated<SettingsData>(kSettingsNew, 9, true);
    ExpectOnlyDataBytesAreTolerated<PlayerData>(kPlayerNew, 4, false);
}

// ---- The codec on its own.

TEST(NrbfTest, LongNamesUseMultiByteLengthPrefixes) {
    // 200 is 1 * 128 + 72. The low group 72 (0x48) comes first with the high bit set, giving 0xC8,
    // and the 1 follows.
    const std::string className(200, 'C');     // 200 = 0xC8 0x01
    // 20000 splits into the groups 32, 28 and 1, since 32 + 28 * 128 + 1 * 16384 = 20000. The
    // first two get the high bit, which gives 0xA0 and 0x9C.
    const std::string memberName(20000, 'm');  // 20000 = 0xA0 0x9C 0x01
    const std::array<Tablewise::Nrbf::MemberInfo, 1> members{
        {{memberName, Tablewise::Nrbf::PrimitiveType::Int32}}};
    const Tablewise::Nrbf::ClassInfo cls{className, members};
    const std::array<Tablewise::Nrbf::Value, 1> values{std::int32_t{-2}};

    const Bytes bytes = Tablewise::Nrbf::WriteObject("L", cls, values);
    // Written out by hand like the golden files. The header constant fits here too because the
    // codec gives the object id 1 and the library id 2 whatever the class is.
    const Bytes expected = Cat({
        kHeader,
        {0x0C, 0x02, 0x00, 0x00, 0x00, 0x01},
        Ascii("L"),  // BinaryLibrary
        {0x05, 0x01, 0x00, 0x00, 0x00, 0xC8, 0x01},
        Ascii(className),  // ClassWithMembersAndTypes ...
        {0x01, 0x00, 0x00, 0x00, 0xA0, 0x9C, 0x01},
        Ascii(memberName),
        {0x00, 0x08, 0x02, 0x00, 0x00, 0x00},
        {0xFE, 0xFF, 0xFF, 0xFF},  // value -2
        kEnd,
    });
    EXPECT_EQ(bytes, expected);

    // The reader is told which class to expect but not the library name, and returns the values in
    // member order.
    const auto read = Tablewise::Nrbf::ReadObject(bytes, cls);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1u);
    // std::get throws if the value came back as another type, so this checks the type as well as
    // the number.
    EXPECT_EQ(std::get<std::int32_t>((*read)[0]), -2);
}

// The writer has to refuse such input itself, for the file would carry values that contradict the
// types it declares.
TEST(NrbfTest, WriteRefusesValuesThatDoNotFitTheClass) {
    using namespace Tablewise::Nrbf;
    const std::array<MemberInfo, 2> members{{{"A", PrimitiveType::Boolean}, {"B", PrimitiveType::Int32}}};
    const ClassInfo cls{"X", members};
    // The single value does fit the first member, so the count is the only reason left to refuse
    // it.
    const std::array<Value, 1> tooFew{true};
    // Here the count is right and the types are exchanged. The writer must not convert between
    // Boolean and Int32, although C++ would do so silently.
    const std::array<Value, 2> swapped{std::int32_t{1}, true};
    EXPECT_THROW(WriteObject("L", cls, tooFew), WriteError);
    EXPECT_THROW(WriteObject("L", cls, swapped), WriteError);
}

}  // namespace
