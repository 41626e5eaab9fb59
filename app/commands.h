// The one list of the window's commands: the buttons and tessik.exe's words for them
// are built from it. A switch over CommandId has no default, so -Wswitch names a
// place that a new command forgot.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

#include "app/command_host.h"
#include "app/command_outcome.h"
#include "app/open_dongle.h"
#include "app/texts.h"
#include "device/head.h"

enum class CommandId { Write, Read };

// What the commands run (app/block_commands.cpp). codePage is the one the library
// speaks: the system's, or a fixed one in tests. What they had to say is logged; the
// outcome is for hosts that need it as data.
CommandOutcome WriteBlock(CommandHost& host, unsigned codePage);
CommandOutcome ReadBlock(CommandHost& host, unsigned codePage);

// The prompts a command asks (app/command_host.h), so that a host can have each answer
// ready, and checked, before it runs the command.
struct Prompts {
  bool uid = false;
  bool block = false;
  bool data = false;

  constexpr bool Asks(Question question) const {
    switch (question) {
      case Question::Uid: return uid;
      case Question::Block: return block;
      case Question::Data: return data;
    }
    return false;
  }
};

struct CommandInfo {
  CommandId id;
  const wchar_t* word;     // tessik's command word
  const wchar_t* caption;  // the window's button
  CommandOutcome (*run)(CommandHost& host, unsigned codePage);
  std::array<const void*, 4> entries;  // the entry table's entries it calls
  const wchar_t* operation;            // the export of its own operation, for messages
  Prompts asks;
  Echo echo;              // whether it logs the UID as typed, once it is given
  const wchar_t* okLine;  // logged when its operation succeeds; a read's text follows it
  // What it does, for a usage line, naming the answers UID, N and TEXT.
  const wchar_t* summary;
};

inline constexpr CommandInfo kCommands[] = {
    {CommandId::Write,
     L"write",
     L"Write",
     &WriteBlock,
     {&TSK_Find, &TSK_Open, &TSK_Write, &TSK_Close},
     L"TSK_Write",
     {.uid = true, .block = true, .data = true},
     Echo::On,
     kWriteOkLine,
     L"writes TEXT into block N of dongle UID"},
    {CommandId::Read,
     L"read",
     L"Read",
     &ReadBlock,
     {&TSK_Find, &TSK_Open, &TSK_Read, &TSK_Close},
     L"TSK_Read",
     {.uid = true, .block = true},
     Echo::Off,
     kDataReadLabel,
     L"prints the block's text"},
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

constexpr bool InTheOrderOfPlaceOf() {
  for (std::size_t place = 0; place < std::size(kCommands); ++place) {
    if (PlaceOf(kCommands[place].id) != place) return false;
  }
  return true;
}
static_assert(InTheOrderOfPlaceOf(), "kCommands in the order of PlaceOf");
