#include "main.h"

#include <windows.h>

#include <string>

#include "ansi_text.h"
#include "application.h"
#include "block_commands.h"
#include "exception.h"
#include "head.h"
#include "input_query.h"
#include "main_form.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : TForm(kForm1Design) {
  OnCreate = [this] { FormCreate(); };
  OnClose = [this] { FromClose(); };
  Button3.OnClick = [this] { Button3Click(); };
  Button4.OnClick = [this] { Button4Click(); };
}

void TForm1::CreateComponents() {
  List.Create(Handle(), kListId, kListDesign);
  Button3.Create(Handle(), kButton3Id, kButton3Design);
  Button4.Create(Handle(), kButton4Id, kButton4Design);
  Insert(List);
  Insert(Button3);
  Insert(Button4);
}

void TForm1::FormCreate() {
  List.Clear();
  Bind([this](std::wstring_view line) { AddLogLine(line); });
}

void TForm1::FromClose() { Unbind(); }

void TForm1::Button3Click() { RunCommand(&WriteBlock); }

void TForm1::Button4Click() { RunCommand(&ReadBlock); }

void TForm1::RunCommand(void (*command)(CommandHost&)) {
  if (commandRunning_) return;
  commandRunning_ = true;
  try {
    command(*this);
  } catch (...) {
    // Shown while the command still counts as running, so a close asked for meanwhile
    // waits until the user has read the box.
    Application.HandleException();
  }
  commandRunning_ = false;
  if (closeRequested_) PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

bool TForm1::CanClose() {
  if (!commandRunning_) return true;
  // Unloading the library now would pull it from under the open dongle.
  closeRequested_ = true;
  return false;
}

void TForm1::AddLogLine(std::wstring_view line) { List.Add(line); }

std::optional<std::wstring> TForm1::InputQuery(std::wstring_view caption, std::wstring_view prompt,
                                               std::wstring_view initialText) {
  return ::InputQuery(caption, prompt, initialText);
}

namespace {

// std::to_wstring would link MinGW's wide printf engine (some 25 KB) for this one number.
std::wstring Decimal(unsigned value) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

}  // namespace

std::string TForm1::ToLibraryText(std::wstring_view text) {
  auto bytes = ToAnsi(text);
  if (!bytes) {
    throw EEncodingError(L"The text contains characters that the system code page (" +
                         Decimal(AnsiCodePage()) + L") can not hold; nothing was written to the dongle");
  }
  return *std::move(bytes);
}

std::wstring TForm1::FromLibraryText(std::string_view bytes) { return FromAnsi(bytes); }
