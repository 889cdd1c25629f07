#include "practice/character_drill.h"

void characterDrill() {}
