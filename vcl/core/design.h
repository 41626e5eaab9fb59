// Designed positions and looks of a form and its components, in pixels at 96 DPI.
#pragma once

struct Bounds {
  int left;
  int top;
  int width;
  int height;
};

struct FormDesign {
  const wchar_t* className;  // the window class, named after the form's class
  const wchar_t* caption;
  Bounds bounds;  // the outer window, frame included
  const wchar_t* fontName;
  int fontHeight;  // negative: character height, as in LOGFONT
  int icon = 0;    // the resource id of the window's icon; 0: the system's default
};

struct ListBoxDesign {
  Bounds bounds;  // in the form's client area
  int itemHeight;
};

struct ButtonDesign {
  const wchar_t* caption;
  Bounds bounds;
};

// Buttons of one size standing in a row: the first at the row's left, the last ending at
// its right, the gaps between them equal. A single button stands at the left.
struct ButtonRowDesign {
  int left;
  int top;
  int right;
  int buttonWidth;
  int buttonHeight;
};

// Where button place (from 0) of count stands in the row.
constexpr Bounds PlaceInRow(const ButtonRowDesign& row, int place, int count) {
  const int room = row.right - row.left - row.buttonWidth;
  const int left = count > 1 ? row.left + room * place / (count - 1) : row.left;
  return {left, row.top, row.buttonWidth, row.buttonHeight};
}

// Whether count buttons stand in the row side by side without overlapping.
constexpr bool RowHolds(const ButtonRowDesign& row, int count) {
  return count * row.buttonWidth <= row.right - row.left;
}
