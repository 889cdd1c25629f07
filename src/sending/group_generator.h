// Fills the text buffer with random groups from the character pool.
#pragma once

void generateGroups();
