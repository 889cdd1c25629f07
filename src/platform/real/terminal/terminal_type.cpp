#include "platform/real/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace {

const char* const whatToDo =
    "Set TERM to the type of your terminal, e.g. TERM=xterm-256color, and start again.";

// The name as the user set it, with control characters shown as '?' (they would act on the
// terminal the message goes to).
std::string quoted(const char* type) {
    std::string shown = "\"";
    for (const char* c = type; *c != '\0'; ++c)
        shown += static_cast<unsigned char>(*c) < ' ' || *c == '\x7f' ? '?' : *c;
    return shown + "\"";
}

// Looks the type up without printing or ending the program, as initscr would.
bool placesCursor(const char* type, bool& known) {
    int found = 0;
    known = setupterm(type, STDOUT_FILENO, &found) == OK;
    if (!known) return false;
    const char* cursorAddress = tigetstr("cup");
    del_curterm(cur_term);  // curses sets up its own description when it starts
    return cursorAddress != nullptr && cursorAddress != reinterpret_cast<const char*>(-1);
}

}  // namespace

std::optional<std::string> terminalProblem() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return "the program needs a terminal (standard input and output).";
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0')
        return std::string("the terminal type is not set (TERM is empty). ") + whatToDo;
    bool known = false;
    if (!placesCursor(type, known))
        return "the terminal type " + quoted(type) +
               (known ? " cannot place the cursor. " : " is unknown here. ") + whatToDo;
    return std::nullopt;
}
