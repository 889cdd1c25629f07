// The home screen: banner, the nine lessons, the practice menu, setup and exit. Never returns;
// the exit entry ends the program through the exit report.
#pragma once

[[noreturn]] void runMainMenu();
