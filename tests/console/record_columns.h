// The columns in which the station's versions have begun records, oldest first, spelled
// out on purpose: such records are on the production lines' disks, and a station reads
// each and goes on with it in its own columns.
#pragma once

#include <vector>

#include "station/station_record.h"

inline const std::vector<RecordColumns> kReleasedColumns = {
    {"line", "uid", "hid", "block", "text", "result", "verified", "time"},
    {"line", "uid", "hid", "block", "text", "result", "verified", "time", "outcome"},
};
// The first, which had no outcome column.
inline const RecordColumns& kBefore = kReleasedColumns.front();
