// Print, save and repeat after a text was sent.
#pragma once

void afterTextOptions();
