// The lesson menu of lesson n.
#pragma once

void lessonMenu(int lesson);
