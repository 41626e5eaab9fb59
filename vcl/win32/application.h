// The application object: title, the main form, the message loop, and the
// default handling of errors raised by event handlers.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vcl/win32/form.h"

class TApplication {
 public:
  std::wstring Title;

  void Initialize();

  // Creates a form of class T; the first one created is the main form.
  template <typename T, typename... Arguments>
  void CreateForm(T*& form, Arguments&&... arguments) {
    auto owned = std::make_unique<T>(std::forward<Arguments>(arguments)...);
    form = owned.get();
    forms_.push_back(std::move(owned));
    if (mainForm_ == nullptr) mainForm_ = form;
    form->Create();
  }

  // Shows the main form and dispatches messages until it is closed.
  int Run();

  // Call from inside a catch block: shows the current exception's message in
  // the error box, titled with the application title. Never throws, so it is
  // safe at the boundary to the system's code.
  void HandleException() noexcept;
  void ShowException(const std::wstring& message);

  bool IsMainForm(const TForm* form) const { return form == mainForm_; }
  HWND MainWindow() const;
  // The DPI the main form is laid out for; the system's while there is none.
  int MainFormDpi() const;

 private:
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
};

extern TApplication Application;
