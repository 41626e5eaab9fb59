// The tool's main window as designed, stated once for the tests and on its own, apart
// from app/main_form.h: the layout test holds the window to it, so a wrong edit of the
// design shows; every other test takes the window's class, caption, control ids,
// captions and bounds from here. Pixels at 96 DPI.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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

inline constexpr Control kWrite{L"Button", 102, L"Write", {240, 328, 75, 25}};
inline constexpr Control kRead{L"Button", 103, L"Read", {456, 328, 75, 25}};
// The buttons in creation order after the log: z-order, and the order Tab walks.
inline constexpr std::array kButtons{kWrite, kRead};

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
