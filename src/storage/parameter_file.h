// vidarivo.par: the settings, the punctuation set and lessons 1..9, kept between runs as
// little-endian 16-bit words. Layout 360 is written; 360, 352..359 and the oldest are read.
#pragma once

constexpr const char* parameterFileName = "vidarivo.par";

// Reads the file into the settings (formatVersion is 360 afterwards) and reports the result
// through reportDiskError(), which leaves it in fileStatus.
void loadParameters();
// Writes layout 360, replacing the old file only once the new one is whole; reports likewise.
void saveParameters();
