// The main window: the log and a button for each command of app/commands.h. The file
// name and the designed names (Button3 for Write, Button4 for Read, FromClose) are kept
// as designed.
#pragma once

#include "app/command_host.h"
#include "app/commands.h"
#include "vcl/win32/controls.h"
#include "vcl/win32/form.h"

class TForm1 : public TForm, public CommandHost {
 public:
  TListBox List;
  TButton Button3;
  TButton Button4;

  TForm1();

  void FormCreate();
  void FromClose();  // not a slip for FormClose: the designed name, kept as designed
  void Button3Click();
  void Button4Click();

  // CommandHost
  void AddLogLine(std::wstring_view line) override;
  std::optional<std::wstring> InputQuery(Question question, std::wstring_view caption, std::wstring_view prompt,
                                         std::wstring_view initialText) override;

 protected:
  void CreateComponents() override;
  bool CanClose() override;

 private:
  // Runs one command at a time; a click or close that arrives meanwhile
  // (e.g. posted while a prompt is up) must not cut into it.
  void RunCommand(CommandId command);
  TButton& ButtonOf(CommandId command);

  bool commandRunning_ = false;
  bool closeRequested_ = false;
};

extern TForm1* Form1;
