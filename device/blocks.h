// A dongle's data blocks as the client library presents them: their numbers, what a
// read fills and the longest text the tool writes into one. Apart from head.h so that
// the simulated library, which defines the entry points head.h names as variables, can
// use them too.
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

// A block holds one line of at most this many characters: the prompts take no more, and
// texts from the command line and from files are held to it. TSK_TEXT(TSK_TEXT_LIMIT)
// spells it out in fixed texts.
#define TSK_TEXT_LIMIT 255
inline constexpr std::size_t kTextLimit = TSK_TEXT_LIMIT;
