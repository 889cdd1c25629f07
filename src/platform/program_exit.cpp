#include "platform/program_exit.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/machine.h"

void exitProgram(int code) {
    machine().present(screen());
    machine().exitProgram(code);
    std::abort();  // a machine whose exit returned
}
