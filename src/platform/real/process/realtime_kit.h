// RealtimeKit, the system bus's service that gives an ordinary user's threads real-time
// scheduling on a desktop, where the process may not take it itself.
#pragma once

#include <string>

// Asks RealtimeKit to run thread `threadId` of this process real-time at `priority` (at
// most RealtimeKit's highest), first lowering the process's real-time CPU limit to what
// RealtimeKit demands. Empty when granted, else why not, in words for the log.
std::string makeThreadRealTimeThroughRealtimeKit(long threadId, int priority);
