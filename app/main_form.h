// The designed form Form1: its window and components, in pixels at 96 DPI.
#pragma once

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

constexpr CommandButton ButtonFor(CommandId command, int id, Bounds bounds) {
  return {command, id, {CommandOf(command).caption, bounds}};
}

// The window's command buttons after the log, in creation and tab order. The first two
// are the designer's Button3 and Button4.
inline constexpr CommandButton kCommandButtons[] = {
    ButtonFor(CommandId::Write, 102, {240, 328, 75, 25}),
    ButtonFor(CommandId::Read, 103, {456, 328, 75, 25}),
};

static_assert(
    [] {
      int previous = kListId;
      for (const CommandButton& button : kCommandButtons) {
        if (button.id <= previous) return false;
        previous = button.id;
      }
      return true;
    }(),
    "control ids ascend in creation order");
