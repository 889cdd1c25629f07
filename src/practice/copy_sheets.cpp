/*
 * Both copy-sheet functions have empty bodies, so calling them does nothing.
 */
#include "practice/copy_sheets.h"

void groupCopySheet() {}
void textCopySheet() {}
