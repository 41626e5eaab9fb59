// A dongle's data blocks as the client library presents them: their numbers and what
// a read fills. Apart from head.h so that the simulated library, which defines the
// entry points head.h names as variables, can use them too.
#pragma once

#include <cstddef>
#include <cstdint>

// The blocks are numbered 0 to kLastBlock. The macro is for fixed texts that spell the
// range out: "0-" TSK_TEXT(TSK_LAST_BLOCK) is "0-4".
#define TSK_LAST_BLOCK 4
inline constexpr std::int32_t kLastBlock = TSK_LAST_BLOCK;
#define TSK_TEXT(token) TSK_TEXT_(token)
#define TSK_TEXT_(token) #token

// TSK_Read fills a buffer of this many bytes with a zero-terminated string.
inline constexpr std::size_t kReadBufferSize = 513;
