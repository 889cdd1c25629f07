#include "practice/lesson_editor.h"

void editLessons() {}
