// What the block commands of app/commands.h share: their operations on an open dongle,
// a text as the bytes of a block, and the text in a buffer that a read filled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/command_host.h"
#include "app/command_outcome.h"
#include "app/open_dongle.h"

// TSK_Write of bytes into block, and TSK_Read of it, on an open dongle: each logs what the
// window logs for it (its command's okLine, a read's text after it, or the error line) and
// records the result, the bytes and the buffer in outcome.
void WriteOpened(CommandHost& host, const OpenedDongle& dongle, std::int32_t block, std::string bytes,
                 CommandOutcome& outcome);
void ReadOpened(CommandHost& host, const OpenedDongle& dongle, std::int32_t block, unsigned codePage,
                CommandOutcome& outcome);

// The bytes handed to TSK_Write for text. Throws EEncodingError, so that nothing is
// written, when a character has no counterpart in the code page or when the bytes are
// more than a read gives back.
std::string BlockBytes(std::wstring_view text, unsigned codePage);

// The text in a buffer of kReadBufferSize bytes that TSK_Read filled: up to its first
// zero, and never its last byte, so a library that fills all of it is still safe.
std::string TextInReadBuffer(const char* buffer);
