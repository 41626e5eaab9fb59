// Where the tracing library's lines go, and how each is written.
#pragma once

#include <string_view>

#include "journal/journal_line.h"

namespace tessik::trace {

// At DLL_PROCESS_ATTACH: TESSIK_TRACE_LOG, else %LOCALAPPDATA%\TessikTrace\trace.log,
// opened once; the journal is off when neither path works.
void OpenJournal() noexcept;
// At DLL_PROCESS_DETACH by FreeLibrary, after the last line.
void CloseJournal() noexcept;
// The journal's path for the announcing line; empty when it is off.
std::wstring_view JournalPath() noexcept;

// "<event> pid=<p> thread=<t>": the start of every line of this library.
void StartLine(journal::JournalLine& line, std::string_view event) noexcept;

// Writes the line and a line break in one write that no other writer's line can
// overlap, in any thread or process; never waits. A journal that cannot be written
// loses the line.
void WriteLine(journal::JournalLine& line) noexcept;

// A note line (message= runs to the end) with UTF-16 text, e.g. paths.
void WriteNote(std::wstring_view message) noexcept;

}  // namespace tessik::trace
