/*
 * Defines generateGroups with an empty body; calling it does nothing.
 */
#include "practice/group_generator.h"

void generateGroups() {}
