#include "platform/real/tty_bus.h"

void ttyBusConfigure(const std::array<std::string, 4>&) {}
std::uint8_t ttyBusIn(std::uint16_t) { return 0xFF; }
void ttyBusOut(std::uint16_t, std::uint8_t) {}
InterruptHandler ttyBusVector(int) { return nullptr; }
void ttyBusSetVector(int, InterruptHandler) {}
void ttyBusSetInterruptsEnabled(bool) {}
void ttyBusShutdown() {}
