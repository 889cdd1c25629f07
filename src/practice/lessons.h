// The lesson menu of lesson n.
#pragma once

void runLessonMenu(int lesson);
