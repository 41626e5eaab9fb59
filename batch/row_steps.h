// The steps of one row of a batch file, shared by tessik batch and tessik station: a
// write through an open of its own, and a read-back through a fresh open, which is what
// makes it a check of what the dongle holds. None counts the dongles: the caller calls
// TSK_Find when it needs to know, and FindBeforeRow says what a row makes of the count.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "batch/batch_file.h"
#include "batch/block_run.h"

// The bytes the row puts into its block: those of its hex column, or its text in the code
// page (EEncodingError when the text cannot be written whole).
std::string RowBytes(const BatchRow& row, unsigned codePage);

// TSK_Find for the row: nothing when a dongle is attached, or the run that says why the
// row is not begun (no dongle, or the library's error).
std::optional<BlockRun> FindBeforeRow(unsigned codePage);

// Opens the row's dongle, writes its text and closes it. proceed, when given, sees the
// hardware ID before anything is written and may let go of the dongle unwritten (then
// the run ends at the open, with the open's result).
BlockRun WriteRow(const BatchRow& row, unsigned codePage,
                  const std::function<bool(std::int32_t hardwareId)>& proceed = {});

// Opens the row's dongle again, reads the block and closes it. A Mismatch when it holds
// other bytes than written, or when another dongle (another hardware ID) answered.
BlockRun ReadBackRow(const BatchRow& row, unsigned codePage, const BlockRun& written);

// The same for a dongle the row may have been written to before: the row's text on the
// dongle with that hardware ID.
BlockRun ReadBackRow(const BatchRow& row, unsigned codePage, std::int32_t hardwareId);

// The hardware ID of the dongle that opens with the row's UID now; nothing when none does.
std::optional<std::int32_t> HardwareIdOf(const BatchRow& row);

// Reads the row's block and compares it with the row's text: a Mismatch when it differs.
BlockRun CheckRow(const BatchRow& row, unsigned codePage);
