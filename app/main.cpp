#include "app/main.h"

#include <windows.h>

#include <string>

#include "app/block_commands.h"
#include "app/main_form.h"
#include "device/head.h"
#include "runtime/ansi_text.h"
#include "vcl/win32/application.h"
#include "vcl/win32/input_query.h"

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

void TForm1::RunCommand(void (*command)(CommandHost&, unsigned codePage)) {
  if (commandRunning_) return;
  commandRunning_ = true;
  try {
    command(*this, AnsiCodePage());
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
