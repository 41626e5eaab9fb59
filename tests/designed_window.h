// The tool's main window as designed, stated once for the tests and on its own, apart
// from app/main_form.h: the layout test holds the window to it, so a wrong edit of the
// design shows; every other test takes the window's class, caption, control ids,
// captions and bounds from here. Pixels at 96 DPI. The buttons' captions are the list's
// commands' (app/commands.h).
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "app/commands.h"

namespace designed {

struct Box {
  int left;
  int top;
  int width;
  int height;
};

struct Control {
  const wchar_t* className;
  int id;
  const wchar_t* caption;
  Box bounds;  // in the main window's client area
};

inline constexpr const wchar_t* kClassName = L"TForm1";
inline constexpr const wchar_t* kCaption = L"Init TESSIK";
inline constexpr Box kBounds{425, 313, 600, 400};  // the outer window
inline constexpr const wchar_t* kFontName = L"MS Sans Serif";
inline constexpr int kFontHeight = -11;

// The log.
inline constexpr Control kList{L"ListBox", 101, L"", {5, 10, 580, 303}};
inline constexpr int kListItemHeight = 13;

// The buttons stand in a row below the log, one for each command of the list in its order,
// in creation order after the log (z-order, and the order Tab walks), with the ids after the
// log's: the first at the designer's Button3, the last at its Button4 (with two commands,
// Write and Read), any between them with equal gaps.
inline constexpr auto kButtonCaptions = [] {
  std::array<const wchar_t*, std::size(kCommands)> captions{};
  for (std::size_t i = 0; i < captions.size(); ++i) captions[i] = kCommands[i].caption;
  return captions;
}();
static_assert(kButtonCaptions.size() >= 2 && std::wstring_view(kButtonCaptions[0]) == L"Write" &&
                  std::wstring_view(kButtonCaptions[1]) == L"Read",
              "the designer's Button3 and Button4");
inline constexpr Box kFirstButton{240, 328, 75, 25};
inline constexpr Box kLastButton{456, 328, 75, 25};

// The tests' own statement of the row rule: the left edges step evenly from the first's to the
// last's, rounded down.
constexpr Box ButtonInRow(std::size_t place, std::size_t count) {
  const int room = kLastButton.left - kFirstButton.left;
  const int left =
      count > 1 ? kFirstButton.left + room * static_cast<int>(place) / static_cast<int>(count - 1) : kFirstButton.left;
  return {left, kFirstButton.top, kFirstButton.width, kFirstButton.height};
}

inline constexpr auto kButtons = [] {
  std::array<Control, kButtonCaptions.size()> buttons{};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    buttons[i] = {L"Button", kList.id + 1 + static_cast<int>(i), kButtonCaptions[i], ButtonInRow(i, buttons.size())};
  }
  return buttons;
}();
inline constexpr Control kWrite = kButtons[0];
inline constexpr Control kRead = kButtons[1];

// Every control, the log first.
inline constexpr auto kControls = [] {
  std::array<Control, 1 + kButtons.size()> all{kList};
  for (std::size_t i = 0; i < kButtons.size(); ++i) all[i + 1] = kButtons[i];
  return all;
}();

// The tests' own statement of the scaling rule: a length at 96 DPI times dpi / 96, rounded
// half away from zero (as MulDiv rounds).
constexpr int Scaled(int pixels, int dpi) {
  const long long product = static_cast<long long>(pixels) * dpi;
  return static_cast<int>(product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96));
}
constexpr Box Scaled(const Box& box, int dpi) {
  return {Scaled(box.left, dpi), Scaled(box.top, dpi), Scaled(box.width, dpi), Scaled(box.height, dpi)};
}

}  // namespace designed
