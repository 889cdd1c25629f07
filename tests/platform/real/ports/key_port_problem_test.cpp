/*
 * Checks the short texts that say why a key port could not be opened. deviceOpenProblem turns an
 * errno value into a reason, and shortDeviceProblem puts the device name before it within
 * keyPortProblemLength. When room runs out, the name gives way before the reason does.
 */
#include "platform/real/ports/key_port_problem.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/ports.h"

namespace {

TEST(DeviceProblem, ReasonsForAFailedOpen) {
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {ENOENT, "no such device"},
        {EACCES, "permission denied: is your user in group lp?"},
        {EPERM, "permission denied: is your user in group lp?"},
        {EBUSY, "busy: another program holds it"},
        {ENODEV, "no device behind it (unplugged?)"},
        {ENXIO, "no device behind it (unplugged?)"},
        {EIO, "no device behind it (unplugged?)"},
        {EISDIR, "Is a directory"},
    };
    // The group name goes into the permission texts; EISDIR, which has no text of its own, gets
    // the system's.
    for (const auto& c : cases) EXPECT_EQ(deviceOpenProblem(c.error, "lp"), c.reason) << c.error;
}

TEST(DeviceProblem, ALongDeviceNameKeepsItsEndWithinTheLimit) {
    const std::string reason = "no such device";
    const struct {
        std::string device;
        // The second case takes 48 + 2 + 14 = 64 characters. In the third the name has 50, so
        // "..." and its last 45 make up the same 48.
        std::string shown;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0: no such device"},
        {std::string(48, 'a'), std::string(48, 'a') + ": no such device"},  // just fits
        {std::string(40, 'a') + "0123456789",
         "..." + std::string(35, 'a') + "0123456789: no such device"},
    };
    for (const auto& c : cases) {
        const std::string shown = shortDeviceProblem(c.device, reason);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), keyPortProblemLength);
    }
    // A reason that fills the limit alone goes without the name.
    const std::string longReason(keyPortProblemLength - 1, 'r');
    // The one character left over cannot even hold the separator.
    EXPECT_EQ(shortDeviceProblem("/dev/ttyS0", longReason), longReason);
    // One longer than the limit is cut to it.
    const std::string tooLong(keyPortProblemLength + 10, 'r');
    EXPECT_EQ(shortDeviceProblem("/dev/ttyS0", tooLong), tooLong.substr(0, keyPortProblemLength));
}

}  // namespace
