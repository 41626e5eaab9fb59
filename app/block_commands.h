// The two user commands: write one line of text into a block, read a block back.
#pragma once

#include <string>
#include <string_view>

#include "app/command_host.h"
#include "app/command_outcome.h"

// codePage is the one the library speaks: the system's, or a fixed one in tests.
// What they had to say is logged; the outcome is for hosts that need it as data.
CommandOutcome WriteBlock(CommandHost& host, unsigned codePage);
CommandOutcome ReadBlock(CommandHost& host, unsigned codePage);

// The bytes handed to TSK_Write for text. Throws EEncodingError, so that nothing is
// written, when a character has no counterpart in the code page or when the bytes are
// more than a read gives back.
std::string BlockBytes(std::wstring_view text, unsigned codePage);

// The text in a buffer of kReadBufferSize bytes that TSK_Read filled: up to its first
// zero, and never its last byte, so a library that fills all of it is still safe.
std::string TextInReadBuffer(const char* buffer);
