#include "shell/start.h"

#include "platform/program_exit.h"

void runProgram() {
    exitProgram(0);
}
