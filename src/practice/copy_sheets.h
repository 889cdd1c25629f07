// The copy-sheet screens: announcement, ruler, call-up, then the text sender.
#pragma once

void groupCopySheet();
void textCopySheet();
