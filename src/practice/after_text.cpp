/*
 * Defines afterTextOptions with an empty body, so calling it changes nothing.
 */
#include "practice/after_text.h"

void afterTextOptions() {}
