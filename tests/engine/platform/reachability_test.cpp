// The desktop's reachability, read from its network interfaces.
#include <gtest/gtest.h>

#include "engine/platform/device_info.h"

using Engine::NetworkInterfaceState;
using Engine::NetworkReachability;

// Each row hands a made-up interface list straight to ReachabilityFromInterfaces, so the result
// does not depend on the machine running the test.
TEST(DesktopReachability, OnlyAUsableInterfaceOtherThanLoopbackCounts) {
    // The four flags read as up, carrier, loopback and address. This entry is otherwise fully
    // usable, so the loopback flag alone must rule it out.
    const NetworkInterfaceState loopback{"lo", true, true, true, true};
    const NetworkInterfaceState wired{"eth0", true, true, false, true};
    struct Row {
        const char* name;
        std::vector<NetworkInterfaceState> interfaces;
        NetworkReachability expected;
    };
    const std::vector<Row> rows = {
        {"no interfaces", {}, NetworkReachability::NotReachable},
        {"loopback only", {loopback}, NetworkReachability::NotReachable},
        {"wired link down", {loopback, {"eth0", false, false, false, true}}, NetworkReachability::NotReachable},
        {"up without carrier", {loopback, {"eth0", true, false, false, true}}, NetworkReachability::NotReachable},
        {"up without an address", {loopback, {"eth0", true, true, false, false}},
         NetworkReachability::NotReachable},
        {"wired and usable", {loopback, wired}, NetworkReachability::ViaLocalAreaNetwork},
    };
    // In the last failing row the link is up with carrier and lacks just its address, so that flag
    // alone decides.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Engine::ReachabilityFromInterfaces(row.interfaces), row.expected);
    }
}

// Reads the real interfaces of the host, which therefore needs a loopback one.
TEST(DesktopReachability, TheMachineListsItsLoopbackInterface) {
    bool sawLoopback = false;
    for (const auto& entry : Engine::ReadNetworkInterfaces()) sawLoopback = sawLoopback || entry.loopback;
    EXPECT_TRUE(sawLoopback);
}
