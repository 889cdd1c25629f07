// Print, save and repeat after a text was sent: the option box of the text sender's closing
// prompt and its three choices, all working on the text buffer as it stands.
#pragma once

// The box and its loop. A repeated text's closing prompt may ask for the box again; that
// request is taken by the running loop, so the calls never nest deeper.
void afterTextOptions();

void printText();
void saveText();
void repeatText();
