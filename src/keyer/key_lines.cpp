/*
 * Reads the key port and the mouse and merges them into one set of lines, so either can work the
 * key. The port is chosen from the settings at each sample; a serial port must already have been
 * opened by the caller.
 */
#include "keyer/key_lines.h"

#include "base/screen_frame.h"
#include "base/settings.h"
#include "keyer/serial_port.h"
#include "platform/models/pc_serial_registers.h"
#include "platform/mouse.h"
#include "platform/ports.h"

namespace {

constexpr int comPortForDamagedSetting = 2;

// A printer-port line that the key pulls to ground reads 0.
bool grounded(std::uint8_t status, std::uint8_t line) {
    return (status & line) == 0;
}

KeyLines portLines(bool paddles) {
    if (printerKeyPort()) {
        // Read once, so both paddles come from the same moment.
        const std::uint8_t status =
            portIn(settings.keyerPort == lpt1KeyerPort ? lpt1Status : lpt2Status);
        return {grounded(status, lptStatusAck), grounded(status, lptStatusSelect)};
    }
    // With no open port the lines rest and the mouse alone keys.
    if (!serialPort.portOpen) return {};
    return {serialDsr() != 0, paddles && serialCts() != 0};
}

}  // namespace

bool printerKeyPort() {
    return settings.keyerPort == lpt1KeyerPort || settings.keyerPort == lpt2KeyerPort;
}

int keyerComPort() {
    const int port = settings.keyerPort;
    return port >= 1 && port <= lastComKeyerPort ? port : comPortForDamagedSetting;
}

KeyLines sampleKeyLines(bool paddles) {
    showMousePointer();
    const MouseState mouse = mouseState();
    hideMouse();
    KeyLines lines = portLines(paddles);
    lines.dot = lines.dot || (mouse.buttons & mouseLeftButton) != 0;
    // Masked here because the printer port reports its dash line for a straight key too.
    lines.dash = paddles && (lines.dash || (mouse.buttons & mouseRightButton) != 0);
    lines.stop = (mouse.buttons & mouseMiddleButton) != 0;
    return lines;
}
