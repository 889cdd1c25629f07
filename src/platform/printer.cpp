#include "platform/printer.h"

#include "platform/machine.h"

int printerStatus() {
    return machine().printerStatus();
}
bool printLines(const std::vector<std::string>& cp437Lines) {
    return machine().printLines(cp437Lines);
}
