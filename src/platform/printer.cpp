#include "platform/printer.h"

#include "platform/machine.h"
#include "platform/text_console.h"

// Asking the printer may take seconds: what the program wrote before ("Please wait !!!") is
// on the screen first.
int printerStatus() {
    machine().present(screen());
    return machine().printerStatus();
}
bool printLines(const std::vector<std::string>& cp437Lines) {
    machine().present(screen());
    return machine().printLines(cp437Lines);
}
