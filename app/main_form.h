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
// The designer's Button3 and Button4: the Write and the Read button.
inline constexpr ButtonDesign kWriteButtonDesign{CommandOf(CommandId::Write).caption, {240, 328, 75, 25}};
inline constexpr ButtonDesign kReadButtonDesign{CommandOf(CommandId::Read).caption, {456, 328, 75, 25}};

// Control ids, in creation and tab order; clear of IDOK, IDCANCEL and the other ids
// the dialog manager sends for Enter and Esc.
inline constexpr int kListId = 101;
inline constexpr int kWriteButtonId = 102;
inline constexpr int kReadButtonId = 103;
