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
