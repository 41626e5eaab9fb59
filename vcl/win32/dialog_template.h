// Builds an in-memory dialog template, so prompts need no resource script.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

class DialogTemplate {
 public:
  // Units are dialog units; the font is given in points.
  DialogTemplate(DWORD style, short width, short height, std::wstring_view title, WORD pointSize,
                 std::wstring_view fontName);

  // className is one of the predefined control atoms: 0x0080 button, 0x0081 edit, 0x0082 static.
  void AddItem(WORD className, WORD id, DWORD style, short x, short y, short width, short height,
               std::wstring_view text = {});

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void AddWord(WORD value) { words_.push_back(value); }
  void AddDword(DWORD value);
  void AddString(std::wstring_view text);
  void AlignToDword();

  std::vector<WORD> words_;  // a template is a sequence of WORD-aligned fields
};
