// Changes the characters of the lessons and the punctuation set.
#pragma once

void editLessons();
