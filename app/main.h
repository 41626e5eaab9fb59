// The main window: the log and the command buttons of app/main_form.h. The file name
// and the designed names (Button3 for Write, Button4 for Read, FromClose) are kept as
// designed.
#pragma once

#include <array>
#include <iterator>

#include "app/command_host.h"
#include "app/commands.h"
#include "app/main_form.h"
#include "vcl/win32/controls.h"
#include "vcl/win32/form.h"

static_assert(std::size(kCommandButtons) >= 2 && kCommandButtons[0].command == CommandId::Write &&
                  kCommandButtons[1].command == CommandId::Read,
              "Button3 is Write and Button4 is Read");

class TForm1 : public TForm, public CommandHost {
 public:
  TListBox List;
  // One for each row of kCommandButtons, in its order.
  std::array<TButton, std::size(kCommandButtons)> Buttons;
  TButton& Button3 = Buttons[0];
  TButton& Button4 = Buttons[1];

  TForm1();

  void FormCreate();
  void FromClose();  // not a slip for FormClose: the designed name, kept as designed
  void Button3Click();
  void Button4Click();

  // CommandHost
  void AddLogLine(std::wstring_view line) override;
  std::optional<std::wstring> InputQuery(Question question, std::wstring_view caption, std::wstring_view prompt,
                                         std::wstring_view initialText, std::size_t maxLength) override;

 protected:
  void CreateComponents() override;
  bool CanClose() override;

 private:
  // Runs one command at a time; a click or close that arrives meanwhile
  // (e.g. posted while a prompt is up) must not cut into it.
  void RunCommand(CommandId command);

  bool commandRunning_ = false;
  bool closeRequested_ = false;
};

extern TForm1* Form1;
