// The designed form Form1: its window and components, in pixels at 96 DPI.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

#include "app/commands.h"
#include "app/resources/resource_ids.h"
#include "vcl/core/design.h"

inline constexpr FormDesign kForm1Design{
    .className = L"TForm1",
    .caption = L"Init TESSIK",
    .bounds = {425, 313, 600, 400},
    .fontName = L"MS Sans Serif",
    .fontHeight = -11,
    .icon = kIconResource,
};
inline constexpr ListBoxDesign kListDesign{{5, 10, 580, 303}, 13};
// Control ids, in creation and tab order; clear of IDOK, IDCANCEL and the other ids
// the dialog manager sends for Enter and Esc.
inline constexpr int kListId = 101;

// A command's button: the command it runs, its control id and its look.
struct CommandButton {
  CommandId command;
  int id;
  ButtonDesign design;
};

// The command buttons stand in a row below the log, one for each command in the order of
// the list, with the ids after the log's in creation and tab order. With two, the row's
// ends are the designer's Button3 (Write) and Button4 (Read).
inline constexpr ButtonRowDesign kButtonRow{
    .left = 240, .top = 328, .right = 531, .buttonWidth = 75, .buttonHeight = 25};
inline constexpr int kCommandCount = static_cast<int>(std::size(kCommands));
static_assert(RowHolds(kButtonRow, kCommandCount), "every command's button fits the row beside the others");

inline constexpr auto kCommandButtons = [] {
  std::array<CommandButton, std::size(kCommands)> buttons{};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const int place = static_cast<int>(i);
    buttons[i] = {
        kCommands[i].id, kListId + 1 + place, {kCommands[i].caption, PlaceInRow(kButtonRow, place, kCommandCount)}};
  }
  return buttons;
}();
