/*
 * A call to sendText returns at once and changes nothing.
 */
#include "practice/text_sender.h"

void sendText() {}
