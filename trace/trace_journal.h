// Where the tracing library's lines go, and how each is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/journal_line.h"

namespace tessik::trace {

// At DLL_PROCESS_ATTACH: TESSIK_TRACE_LOG, else %LOCALAPPDATA%\TessikTrace\trace.log,
// opened once for appending; the journal is off when neither works.
void OpenJournal() noexcept;
// At DLL_PROCESS_DETACH, after the last line.
void CloseJournal() noexcept;
// The journal's path for the announcing line; empty when it is off.
std::wstring_view JournalPath() noexcept;

// "<event> pid=<p> thread=<t>": the start of every line of this library.
void StartLine(sim::JournalLine& line, std::string_view event) noexcept;

// Writes the line and a line break in one append, so lines of several processes
// never mix. A journal that cannot be written is skipped.
void WriteLine(sim::JournalLine& line) noexcept;

// A note line (message= runs to the end) with UTF-16 text, e.g. paths.
void WriteNote(std::wstring_view message) noexcept;

}  // namespace tessik::trace
