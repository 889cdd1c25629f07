#include "qso/qso_generator.h"

void makeQsoReply() {}
