// The form layer inside its own process: the code-page edge, the error box,
// the clipboard, and that an error raised while a prompt's nested message loop
// runs still ends in the error box with the prompt and the window alive.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "ansi_text.h"
#include "application.h"
#include "clipboard.h"
#include "exception.h"
#include "form.h"
#include "input_query.h"

namespace {

using namespace std::chrono_literals;

TEST(AnsiText, KeepsWhatTheCodePageHoldsAndRefusesTheRest) {
  ASSERT_EQ(AnsiCodePage(), 1252u) << "these cases are written for the Western code page";
  EXPECT_EQ(ToAnsi(L"Gr\x00FC\x00DF" L"e"), std::optional<std::string>("Gr\xFC\xDF" "e"));
  EXPECT_EQ(ToAnsi(L""), std::optional<std::string>(""));
  EXPECT_EQ(ToAnsi(L"\x20AC"), std::optional<std::string>("\x80"));  // the euro sign is in 1252
  EXPECT_EQ(ToAnsi(L"\x4E2D"), std::nullopt);                        // a CJK character is not
  // A best-fit look-alike ("a" for a-macron) would silently change the text.
  EXPECT_EQ(ToAnsi(L"\x0101"), std::nullopt);
  EXPECT_EQ(ToAnsi(L"ok \x4E2D ok"), std::nullopt);
  EXPECT_EQ(FromAnsi("Gr\xFC\xDF" "e"), L"Gr\x00FC\x00DF" L"e");
  EXPECT_EQ(FromAnsi(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(Clipboard, HoldsTheCopiedText) {
  ASSERT_TRUE(CopyTextToClipboard(nullptr, L"line one\r\nGr\x00FC\x00DF" L"e"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  const std::wstring text(static_cast<const wchar_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(text, L"line one\r\nGr\x00FC\x00DF" L"e");
}

struct DialogSearch {
  const wchar_t* title;
  HWND found;
};

BOOL CALLBACK RememberDialog(HWND window, LPARAM search) {
  auto& wanted = *reinterpret_cast<DialogSearch*>(search);
  wchar_t className[32] = {};
  wchar_t caption[64] = {};
  GetClassNameW(window, className, 32);
  GetWindowTextW(window, caption, 64);
  if (std::wstring(className) == L"#32770" && std::wstring(caption) == wanted.title && IsWindowVisible(window)) {
    wanted.found = window;
    return FALSE;
  }
  return TRUE;
}

// Another thread plays the user: it waits for a window of this process's UI
// thread to appear and acts on it.
HWND WaitForDialog(DWORD threadId, const wchar_t* title) {
  for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
    DialogSearch search{title, nullptr};
    EnumThreadWindows(threadId, &RememberDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    std::this_thread::sleep_for(10ms);
  }
  return nullptr;
}

std::wstring MessageBoxText(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    wchar_t text[256] = {};
    GetWindowTextW(child, text, 256);
    if (std::wstring(className) == L"Static" && text[0] != L'\0') return text;
  }
  return {};
}

const FormDesign kTestDesign{L"TVclTestForm", L"Vcl test", {10, 10, 300, 200}, L"MS Sans Serif", -11};

class RaisingForm : public TForm {
 public:
  RaisingForm() : TForm(kTestDesign) { Button.OnClick = [] { throw EConvertError(L"'7a' is not a valid integer value"); }; }
  TButton Button;

 protected:
  void CreateComponents() override {
    Button.Create(Handle(), 1, ButtonDesign{L"Raise", {10, 10, 75, 25}});
    Insert(Button);
  }
};

TEST(ErrorBoundary, AnErrorInsideAPromptsLoopEndsInTheBoxAndThePromptRunsOn) {
  Application.Title = L"Init TESSIK";
  RaisingForm* form = nullptr;
  Application.CreateForm(form);
  form->Show();
  const DWORD uiThread = GetCurrentThreadId();

  std::wstring boxTitle, boxText;
  std::atomic<bool> promptStillUp{false};
  std::thread user([&] {
    HWND prompt = WaitForDialog(uiThread, L"Input");
    if (prompt == nullptr) return;
    // The click reaches the form through the prompt's nested message loop.
    PostMessageW(form->Button.Handle(), BM_CLICK, 0, 0);
    HWND box = WaitForDialog(uiThread, L"Init TESSIK");
    if (box == nullptr) return;
    wchar_t title[64] = {};
    GetWindowTextW(box, title, 64);
    boxTitle = title;
    boxText = MessageBoxText(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    std::this_thread::sleep_for(200ms);
    promptStillUp = IsWindow(prompt) && IsWindowVisible(prompt);
    SetDlgItemTextW(prompt, 101, L"still here");
    PostMessageW(prompt, WM_COMMAND, IDOK, 0);
  });
  const auto answer = InputQuery(L"Input", L"please input uid : ", L"1");
  user.join();

  EXPECT_EQ(boxTitle, L"Init TESSIK");
  EXPECT_EQ(boxText, L"'7a' is not a valid integer value.");
  EXPECT_TRUE(promptStillUp);
  EXPECT_EQ(answer, std::optional<std::wstring>(L"still here"));
  EXPECT_TRUE(IsWindow(form->Handle()));
}

TEST(ErrorBox, AddsAFullStopOnlyWhenTheMessageLacksOne) {
  Application.Title = L"Init TESSIK";
  const DWORD uiThread = GetCurrentThreadId();
  for (const auto& [message, shown] : {std::pair{L"No dot", L"No dot."}, std::pair{L"Has one.", L"Has one."}}) {
    std::wstring seen;
    std::thread user([&] {
      if (HWND box = WaitForDialog(uiThread, L"Init TESSIK")) {
        seen = MessageBoxText(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
    });
    Application.ShowException(message);
    user.join();
    EXPECT_EQ(seen, shown);
  }
}

}  // namespace
