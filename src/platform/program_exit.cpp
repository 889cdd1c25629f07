#include "platform/program_exit.h"

#include <cstdlib>

#include "platform/machine.h"
#include "platform/text_console.h"

void exitProgram(int code) {
    machine().present(screen());
    machine().exitProgram(code);
    std::abort();  // a machine whose exit returned
}
