// What the block commands of app/commands.h share: a text as the bytes of a block,
// and the text in a buffer that a read filled.
#pragma once

#include <string>
#include <string_view>

// The bytes handed to TSK_Write for text. Throws EEncodingError, so that nothing is
// written, when a character has no counterpart in the code page or when the bytes are
// more than a read gives back.
std::string BlockBytes(std::wstring_view text, unsigned codePage);

// The text in a buffer of kReadBufferSize bytes that TSK_Read filled: up to its first
// zero, and never its last byte, so a library that fills all of it is still safe.
std::string TextInReadBuffer(const char* buffer);
