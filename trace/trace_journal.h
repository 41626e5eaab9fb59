// Where the tracing library's lines go, and how each is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "journal/journal_line.h"

namespace tessik::trace {

// At DLL_PROCESS_ATTACH: TESSIK_TRACE_LOG, else %LOCALAPPDATA%\TessikTrace\trace.log,
// opened once for appending, with the lock that gives the writers of that file
// their turns; the journal is off when neither path works.
void OpenJournal() noexcept;
// At DLL_PROCESS_DETACH by FreeLibrary, after the last line.
void CloseJournal() noexcept;
// The journal's path for the announcing line; empty when it is off.
std::wstring_view JournalPath() noexcept;

// "<event> pid=<p> thread=<t>": the start of every line of this library.
void StartLine(journal::JournalLine& line, std::string_view event) noexcept;

// Writes the line and a line break in its turn, so lines of several threads and
// processes never mix. Waits for the turn at most kTurnWaitMs; a line that did not
// get it is dropped and counted, and the next line written is preceded by a note
// with the count. A journal that cannot be written loses the line.
void WriteLine(journal::JournalLine& line) noexcept;
inline constexpr std::uint32_t kTurnWaitMs = 2000;

// A note line (message= runs to the end) with UTF-16 text, e.g. paths.
void WriteNote(std::wstring_view message) noexcept;

}  // namespace tessik::trace
