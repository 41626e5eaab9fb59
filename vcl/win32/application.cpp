#include "vcl/win32/application.h"

#include <windows.h>
#include <commctrl.h>

#include "runtime/ansi_text.h"
#include "runtime/exception.h"
#include "vcl/win32/dpi.h"

TApplication Application;

namespace {

std::wstring DescribeCurrentException() {
  try {
    throw;
  } catch (const Exception& error) {
    return error.Message();
  } catch (const std::exception& error) {
    return FromAnsi(error.what());
  } catch (...) {
    return L"An unexpected error occurred";
  }
}

}  // namespace

void TApplication::Initialize() {
  // Registers the themed control classes that the manifest asks for.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

int TApplication::Run() {
  // Without a window nothing could ever end the loop.
  if (mainForm_ == nullptr || mainForm_->Handle() == nullptr) return 1;
  mainForm_->Show();
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, Space and Enter work on the main form as on a dialog.
    if (IsDialogMessageW(mainForm_->Handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

void TApplication::HandleException() noexcept {
  try {
    ShowException(DescribeCurrentException());
  } catch (...) {
    // Out of memory while describing the error: a fixed text needs no allocation.
    MessageBoxW(MainWindow(), L"An unexpected error occurred.", nullptr, MB_OK | MB_ICONERROR);
  }
}

void TApplication::ShowException(const std::wstring& message) {
  std::wstring text = message;
  if (text.empty() || text.back() != L'.') text += L'.';
  MessageBoxW(MainWindow(), text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
}

HWND TApplication::MainWindow() const { return mainForm_ ? mainForm_->Handle() : nullptr; }

int TApplication::MainFormDpi() const { return mainForm_ ? mainForm_->Dpi() : SystemDpi(); }
