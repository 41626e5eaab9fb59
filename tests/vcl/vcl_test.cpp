// The form layer inside its own process: the error box, the clipboard, and that an
// error raised while a prompt's nested message loop runs still ends in the error box
// with the prompt and the window alive.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/exception.h"
#include "runtime/exported_function.h"
#include "tests/designed_window.h"
#include "vcl/core/screen_fit.h"
#include "vcl/win32/application.h"
#include "vcl/win32/clipboard.h"
#include "vcl/win32/controls.h"
#include "vcl/win32/dpi.h"
#include "vcl/win32/form.h"
#include "vcl/win32/input_query.h"

namespace {

using namespace std::chrono_literals;

TEST(Clipboard, HoldsTheCopiedText) {
  ASSERT_TRUE(CopyTextToClipboard(nullptr,
                                  L"line one\r\nGr\x00FC\x00DF"
                                  L"e"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  const std::wstring text(static_cast<const wchar_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(text,
            L"line one\r\nGr\x00FC\x00DF"
            L"e");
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
  RaisingForm() : TForm(kTestDesign) {
    Button.OnClick = [] { throw EConvertError(L"'7a' is not a valid integer value"); };
  }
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
  std::size_t limit = 0;
  std::thread user([&] {
    HWND prompt = WaitForDialog(uiThread, L"Input");
    if (prompt == nullptr) return;
    limit = static_cast<std::size_t>(SendDlgItemMessageW(prompt, 101, EM_GETLIMITTEXT, 0, 0));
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
  const auto answer = InputQuery(L"Input", L"please input uid : ", L"1", 12);
  user.join();

  EXPECT_EQ(limit, 12u) << "the edit box takes as many characters as the prompt is given";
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

// A form like the main window, from its design: the log and the buttons.
Bounds ToBounds(const designed::Box& box) { return {box.left, box.top, box.width, box.height}; }

const FormDesign kLogDesign{L"TVclDpiForm", L"Vcl DPI test", ToBounds(designed::kBounds), designed::kFontName,
                            designed::kFontHeight};

class LogForm : public TForm {
 public:
  LogForm() : TForm(kLogDesign) {}
  TListBox List;
  std::array<TButton, designed::kButtons.size()> Buttons;

  TButton& Button(const designed::Control& design) {
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
      if (designed::kButtons[i].id == design.id) return Buttons[i];
    }
    throw std::logic_error("not a designed button");
  }
  // Every control, the log first.
  std::vector<HWND> Controls() const {
    std::vector<HWND> controls{List.Handle()};
    for (const TButton& button : Buttons) controls.push_back(button.Handle());
    return controls;
  }

 protected:
  // Ids 1, 2, 3, ... in order: the first two are IDOK and IDCANCEL, so a command that went
  // by id instead of by the control that sent it would show.
  void CreateComponents() override {
    List.Create(Handle(), 1, ListBoxDesign{ToBounds(designed::kList.bounds), designed::kListItemHeight});
    Insert(List);
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
      const designed::Control& design = designed::kButtons[i];
      Buttons[i].Create(Handle(), static_cast<int>(i) + 2, ButtonDesign{design.caption, ToBounds(design.bounds)});
      Insert(Buttons[i]);
    }
  }
};

LONG FontHeight(HWND window) {
  LOGFONTW font{};
  const auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  if (handle == nullptr || GetObjectW(handle, sizeof font, &font) == 0) return 0;
  return font.lfHeight;
}

RECT RectInParent(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

// How wide a line is drawn in the control's font.
int TextWidth(HWND control, const std::wstring& text) {
  HDC dc = GetDC(control);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

struct PromptMeasure {
  LONG fontHeight = 0;
  RECT edit{};
};

// Opens a prompt, lets another thread measure it and cancel it.
PromptMeasure MeasurePrompt() {
  const DWORD uiThread = GetCurrentThreadId();
  PromptMeasure measure;
  std::thread user([&] {
    if (HWND prompt = WaitForDialog(uiThread, L"Input")) {
      measure.fontHeight = FontHeight(prompt);
      measure.edit = RectInParent(GetDlgItem(prompt, 101));
      PostMessageW(prompt, WM_COMMAND, IDCANCEL, 0);
    }
  });
  InputQuery(L"Input", L"please input uid : ", L"1", 255);
  user.join();
  return measure;
}

struct PromptFrame {
  RECT frame;
  HWND owner;
};

// Opens a prompt with the given text, lets another thread note where it is and cancel it.
PromptFrame PromptFrameFor(const std::wstring& text) {
  const DWORD uiThread = GetCurrentThreadId();
  PromptFrame seen{{}, nullptr};
  std::thread user([&] {
    if (HWND prompt = WaitForDialog(uiThread, L"Input")) {
      GetWindowRect(prompt, &seen.frame);
      seen.owner = GetWindow(prompt, GW_OWNER);
      PostMessageW(prompt, WM_COMMAND, IDCANCEL, 0);
    }
  });
  InputQuery(L"Input", text, L"", 255);
  user.join();
  return seen;
}

// A prompt whose text wraps grows, and is centred again where the dialog manager put it:
// on the work area of its owner's monitor. Run also on the laptop screen whose taskbar
// takes its bottom 40 pixels, where the screen's middle would be 20 pixels lower.
TEST(Prompt, GrownPromptIsCentredOnTheWorkAreaOfItsOwnersMonitor) {
  if (Application.MainWindow() == nullptr) {
    LogForm* form = nullptr;
    Application.CreateForm(form);
    form->Show();
  }
  const HWND owner = Application.MainWindow();
  const PromptFrame oneLine = PromptFrameFor(L"please input uid : ");
  const PromptFrame grown =
      PromptFrameFor(std::wstring(40, L'x') + L" " + std::wstring(40, L'y') + L" " + std::wstring(40, L'z'));
  ASSERT_EQ(grown.owner, owner);
  ASSERT_GT(grown.frame.bottom - grown.frame.top, oneLine.frame.bottom - oneLine.frame.top) << "it did not grow";
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& work = monitor.rcWork;
  const RECT& f = grown.frame;
  const Bounds placed{f.left, f.top, f.right - f.left, f.bottom - f.top};
  const Bounds expected = CentreIn(placed, {work.left, work.top, work.right - work.left, work.bottom - work.top});
  EXPECT_EQ(placed.left, expected.left);
  EXPECT_EQ(placed.top, expected.top);
}

// The first layout on a screen of each DPI, as the tool lays out with its manifest's
// per-monitor awareness: the controls' font and the prompt's. Run in the DPI prefixes too.
TEST(Dpi, FirstLayoutAndPromptFollowTheScreenDpi) {
  // As sample.exe's manifest declares; looked up because the headers' target predates it.
  const auto setAwareness = FindExport<DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT)>(
      GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext");
  ASSERT_NE(setAwareness, nullptr);
  // Wine 8 knows only the first per-monitor awareness.
  ASSERT_TRUE(setAwareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != nullptr ||
              setAwareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) != nullptr);
  const struct {
    int dpi;
    LONG font;    // the design's -11, scaled
    LONG prompt;  // 8 points
  } expected[] = {{96, -11, -11}, {120, -14, -13}, {144, -17, -16}, {192, -22, -21}};
  const int dpi = SystemDpi();
  const auto row = std::find_if(std::begin(expected), std::end(expected), [&](const auto& r) { return r.dpi == dpi; });
  ASSERT_NE(row, std::end(expected)) << "no expected fonts for " << dpi << " DPI";
  LogForm* form = nullptr;
  Application.CreateForm(form);
  form->Show();
  EXPECT_EQ(form->Dpi(), dpi);
  for (HWND control : form->Controls()) {
    EXPECT_EQ(FontHeight(control), row->font);
  }
  EXPECT_EQ(MeasurePrompt().fontHeight, row->prompt);
}

// Moved to a monitor of 144 DPI: the system sends WM_DPICHANGED with the frame it suggests.
TEST(Dpi, ChangeTakesTheSuggestedFrameAndScalesFontsControlsAndLaterPrompts) {
  ASSERT_EQ(SystemDpi(), 96) << "written for a 96-DPI prefix";
  LogForm* form = nullptr;
  Application.CreateForm(form);
  form->Show();
  const std::vector<HWND> controls = form->Controls();
  for (HWND control : controls) EXPECT_EQ(FontHeight(control), -11);
  const PromptMeasure before = MeasurePrompt();
  EXPECT_EQ(before.fontHeight, -11);
  // Wider than the log at 96 DPI already; in the larger font it grows with it.
  const std::wstring longLine = L"Data read from the dongle: " + std::wstring(512, L'A');
  form->List.Add(longLine);

  RECT suggested{40, 50, 40 + 900, 50 + 600};
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

  RECT frame{};
  GetWindowRect(form->Handle(), &frame);
  EXPECT_EQ(Describe(frame), Describe(suggested));
  EXPECT_EQ(form->Dpi(), 144);
  // 1.5 times the design, by the tests' own rule.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FontHeight(controls[i]), -17);  // -11 * 1.5, rounded away from zero
    const designed::Box box = designed::Scaled(designed::kControls[i].bounds, 144);
    const RECT scaled{box.left, box.top, box.left + box.width, box.top + box.height};
    EXPECT_EQ(Describe(RectInParent(controls[i])), Describe(scaled));
  }
  EXPECT_EQ(SendMessageW(form->List.Handle(), LB_GETITEMHEIGHT, 0, 0),
            designed::Scaled(designed::kListItemHeight, 144));

  // The long line can still be scrolled to its end in the new font.
  const HWND list = form->List.Handle();
  SendMessageW(list, WM_HSCROLL, SB_RIGHT, 0);
  RECT client{};
  GetClientRect(list, &client);
  const int shownTo = GetScrollPos(list, SB_HORZ) + client.right;
  EXPECT_GE(shownTo, TextWidth(list, longLine)) << "scrolled to the right end, the line is cut off";

  // A prompt opened afterwards follows the form's DPI, not the system's.
  const PromptMeasure after = MeasurePrompt();
  EXPECT_EQ(after.fontHeight, -16);  // 12 points at 96 DPI
  EXPECT_GE(after.edit.right - after.edit.left, (before.edit.right - before.edit.left) * 13 / 10);
  EXPECT_GE(after.edit.bottom - after.edit.top, (before.edit.bottom - before.edit.top) * 13 / 10);
}

// Each control takes the notifications it sends; Enter and Esc arrive as IDOK and
// IDCANCEL with no control behind them and start nothing.
TEST(Commands, GoToTheControlThatSentThem) {
  LogForm* form = nullptr;
  Application.CreateForm(form);
  form->Show();
  std::vector<std::wstring> clicked;
  TButton& write = form->Button(designed::kWrite);
  TButton& read = form->Button(designed::kRead);
  write.OnClick = [&clicked] { clicked.push_back(L"Write"); };
  read.OnClick = [&clicked] { clicked.push_back(L"Read"); };
  SendMessageW(read.Handle(), BM_CLICK, 0, 0);
  for (const WPARAM id : {IDOK, IDCANCEL}) SendMessageW(form->Handle(), WM_COMMAND, id, 0);
  SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(1, LBN_SELCHANGE), reinterpret_cast<LPARAM>(form->List.Handle()));
  SendMessageW(write.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicked, (std::vector<std::wstring>{L"Read", L"Write"}));

  // Enter presses the focused button, and nothing while the list has the focus.
  SetFocus(read.Handle());
  EXPECT_EQ(SendMessageW(form->Handle(), DM_GETDEFID, 0, 0), MAKELRESULT(3, DC_HASDEFID));
  SetFocus(form->List.Handle());
  EXPECT_EQ(SendMessageW(form->Handle(), DM_GETDEFID, 0, 0), 0);
}

}  // namespace
