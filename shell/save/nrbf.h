#pragma once

// A small writer and closed reader for the one shape of .NET binary object stream (MS-NRBF) that the save
// files use: a single object of a plain class whose members are all primitives.
//
//   SerializationHeaderRecord
//   BinaryLibrary                      (the library that defines the class)
//   ClassWithMembersAndTypes           (class name, member names, member types, library id)
//   member values                      (raw primitives in member order, no record header per value)
//   MessageEnd
//
// The reader never creates anything a stream names: the caller states the class it expects and the reader
// checks the stream against it, record by record, and every length against the bytes left before using it.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

namespace Tablewise::Nrbf {

// PrimitiveTypeEnum values; only the kinds the save records hold.
enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Int32 = 8,
};

struct MemberInfo {
    std::string_view Name;
    PrimitiveType Type;
};

struct ClassInfo {
    std::string_view Name;                // full type name, e.g. "Tablewise.PlayerData"
    std::span<const MemberInfo> Members;  // in stream order
};

// One member value; the alternative must match the member's PrimitiveType.
using Value = std::variant<bool, std::int32_t>;

// Thrown by WriteObject when the values do not fit the class description.
class WriteError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Ids as the usual writer assigns them: the root object gets 1, the library record the next id, 2.
inline constexpr std::int32_t kRootObjectId = 1;
inline constexpr std::int32_t kLibraryId = 2;

std::vector<std::uint8_t> WriteObject(std::string_view libraryName, const ClassInfo& cls,
                                      std::span<const Value> values);

// The member values in member order, or nothing when the bytes are not exactly one stream of `expected`.
// Any library name is accepted: the class and member names and types identify the record.
std::optional<std::vector<Value>> ReadObject(std::span<const std::uint8_t> bytes, const ClassInfo& expected);

}  // namespace Tablewise::Nrbf
