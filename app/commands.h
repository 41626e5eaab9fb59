// The one list of the window's commands: the buttons and tessik.exe's words for them
// are built from it. A switch over CommandId has no default, so -Wswitch names a
// place that a new command forgot.
#pragma once

#include <array>
#include <cstddef>

#include "app/block_commands.h"
#include "device/head.h"

enum class CommandId { Write, Read };

struct CommandInfo {
  CommandId id;
  const wchar_t* word;     // tessik's command word
  const wchar_t* caption;  // the window's button
  CommandOutcome (*run)(CommandHost& host, unsigned codePage);
  std::array<const void*, 4> entries;  // the entry table's entries it calls
  const wchar_t* operation;            // the export of its own operation, for messages
};

inline constexpr CommandInfo kCommands[] = {
    {CommandId::Write, L"write", L"Write", &WriteBlock, {&TSK_Find, &TSK_Open, &TSK_Write, &TSK_Close}, L"TSK_Write"},
    {CommandId::Read, L"read", L"Read", &ReadBlock, {&TSK_Find, &TSK_Open, &TSK_Read, &TSK_Close}, L"TSK_Read"},
};

// Its place in the list; no default, so a new id does not compile until it is placed.
constexpr std::size_t PlaceOf(CommandId id) {
  switch (id) {
    case CommandId::Write: return 0;
    case CommandId::Read: return 1;
  }
  return 0;
}

constexpr const CommandInfo& CommandOf(CommandId id) { return kCommands[PlaceOf(id)]; }

static_assert(CommandOf(CommandId::Write).id == CommandId::Write && CommandOf(CommandId::Read).id == CommandId::Read,
              "kCommands in the order of PlaceOf");
