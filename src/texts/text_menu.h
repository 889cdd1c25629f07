// The text menu: texts to copy, coded texts and the verification of a copy.
#pragma once

void showTextMenu();
