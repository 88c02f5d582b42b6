#pragma once
// The build record: what was built, from where and when.
#include <cstdint>
#include <string>

namespace Vorlane {

struct Version {
    static inline std::string BuildNumber = "UNKNOWN";
    static inline std::string Commit = "UNKNOWN";
    static inline std::string Branch = "UNKNOWN";
    static inline std::int32_t BuildDate = -1;
    static bool IsMaster() { return Branch == "master"; }
};

}  // namespace Vorlane
