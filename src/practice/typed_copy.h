// Copy by typing: a text is sent as on a copy sheet, unseen, while the student types what is
// heard; the copy is graded at once against what was sent. Its menu also starts the instant
// character drill and holds the settings of both.
#pragma once

void typedCopyMenu();
