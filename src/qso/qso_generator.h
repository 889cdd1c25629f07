// The partner station of a simulated contact answers what the student keyed.
#pragma once

void makeQsoReply();
