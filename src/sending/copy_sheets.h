// The copy-sheet screens: announcement, ruler, call-up, then the text sender.
#pragma once

void groupCopySheet();
void textCopySheet();

// "Are you ready ???" while make() fills the text buffer, up four seconds in all, the making
// included; keys and clicks meanwhile are thrown away and lastKey is a space.
void announceGeneratedText(void (*make)());
// The ruler that counts screen columns, on rows 2 and 3.
void drawTextRuler();
