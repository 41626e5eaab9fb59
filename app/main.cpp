#include "app/main.h"

#include <windows.h>

#include <cstddef>
#include <string>

#include "device/head.h"
#include "runtime/ansi_text.h"
#include "vcl/win32/application.h"
#include "vcl/win32/input_query.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : TForm(kForm1Design) {
  OnCreate = [this] { FormCreate(); };
  OnClose = [this] { FromClose(); };
  for (std::size_t row = 0; row < Buttons.size(); ++row) {
    Buttons[row].OnClick = [this, command = kCommandButtons[row].command] { RunCommand(command); };
  }
  // The designed buttons keep their designed handlers.
  Button3.OnClick = [this] { Button3Click(); };
  Button4.OnClick = [this] { Button4Click(); };
}

void TForm1::CreateComponents() {
  List.Create(Handle(), kListId, kListDesign);
  Insert(List);
  for (std::size_t row = 0; row < Buttons.size(); ++row) {
    Buttons[row].Create(Handle(), kCommandButtons[row].id, kCommandButtons[row].design);
    Insert(Buttons[row]);
  }
}

void TForm1::FormCreate() {
  List.Clear();
  Bind([this](std::wstring_view line) { AddLogLine(line); });
}

void TForm1::FromClose() { Unbind(); }

void TForm1::Button3Click() { RunCommand(CommandId::Write); }

void TForm1::Button4Click() { RunCommand(CommandId::Read); }

void TForm1::RunCommand(CommandId command) {
  if (commandRunning_) return;
  commandRunning_ = true;
  try {
    // The log has told the user what happened; the outcome is for scripts.
    CommandOf(command).run(*this, AnsiCodePage());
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

std::optional<std::wstring> TForm1::InputQuery(Question, std::wstring_view caption, std::wstring_view prompt,
                                               std::wstring_view initialText, std::size_t maxLength) {
  return ::InputQuery(caption, prompt, initialText, maxLength);
}
