// Coded texts: writing the loaded text as a code file, loading a code file to be sent
// without being shown, and the master view that shows it to whoever knows the access code.
#pragma once

// Writes the text buffer as the code file named after fileName (the loaded text) and
// reports the result; fileName becomes the code file's name.
void codeTextFile();

// Lets the user pick a code file, decodes it into the text buffer and puts its speed, letter
// space and speed step into effect. fileStatus 0: the text may be sent; 1: left with Esc or
// nothing found; 2: name rejected; other: file error (the buffer is then empty and the
// settings unchanged). After the master key it asks for the access code.
void loadCodeFile();

// Asks for the access code without showing what is typed; the right code opens the master
// view.
void askMasterCode();

// Draws the dialogue (drawDialogue sets fileStatus to 0) and lets the user choose a "*.cod"
// file until the name's extension is COD. false: left with fileStatus 1 or 2.
bool chooseCodeFile(void (*drawDialogue)());

// Shows the text buffer and clears hiddenText; the closing key is left in lastKey.
void runMasterView();
