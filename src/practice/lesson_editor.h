// Changes the characters of the nine lessons and the punctuation set of the random groups.
// Shows the lesson list until Esc, then clears the work window; lastKey is left alone.
#pragma once

void runLessonEditor();
