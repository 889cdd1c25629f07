// The function keys that change the sending settings, as one table: F1/F2 speed, Alt-F1/F2
// speed step, F3/F4 tone, F5/F6 letter space, F7/F8 characters, F9 Zif, Alt-F9 Zif number,
// F10 5'er. Every screen that offers them calls this, so the steps and bounds live here only.
#pragma once

enum class FunctionKeyScope {
    all,             // menus: every key of the table
    speedToneSpace,  // while sending: F1..F6 only
};

// Applies the key if it is in scope: the step, its bound, the status-line refresh and, for the
// speed, the dot unit. Returns whether the key was one of the scope's.
bool applyFunctionKey(int scanCode, FunctionKeyScope scope = FunctionKeyScope::all);
