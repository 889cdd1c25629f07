#include "practice/lessons.h"

void lessonMenu(int) {}
