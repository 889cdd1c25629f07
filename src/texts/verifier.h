// Verifying a student's copy against the code file it was sent from: the two texts are
// joined into one stream each and compared position by position, a space that the copy
// leaves out being forgiven.
#pragma once

#include <string>
#include <string_view>

constexpr int streamLength = 1200;  // 15 lines of 80 characters

// The number of mismatches between the code text and the copy, both taken as at most
// streamLength characters followed by spaces. The code text's characters at the mismatches,
// spaces left out, are added to missed when it is given.
int countCopyErrors(std::string_view codeText, std::string_view copyText,
                    std::string* missed = nullptr);

// The verdict for an error count.
std::string verdictLine(int errorCount);

// The dialogue of the text menu's key 6: a code file, then the copy, then the verdict. The
// copy is left in the text buffer; the speed settings are not changed.
void verifyCopy();
