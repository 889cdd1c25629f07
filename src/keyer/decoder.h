// The hand-key decoder screen: samples the key every millisecond, keys the side tone, lets the
// receiver read the key and shows the decoded text (with the patterns beside it on the double
// screen). KA..AR (or SK) is timed; in QSO mode the partner station answers.
#pragma once

void runKeyerDecoding();
