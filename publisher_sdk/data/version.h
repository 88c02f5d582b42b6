/*
 * Holds the version text that DeviceDataUtil::SDKVersion reports for this SDK.
 */
#pragma once

namespace Qez::Data {

struct Version {
    static constexpr const char* Number = "3.0.6";
};

}  // namespace Qez::Data
