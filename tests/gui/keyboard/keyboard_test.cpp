// Keys and the clipboard, as a user types them. Keys are posted to the control that has
// the focus, so they pass the tool's own loops (the main loop's IsDialogMessageW, the
// prompt's dialog loop, the popup menu's loop). Ctrl+C goes through SendInput with the
// tool in the foreground, because a posted Ctrl is not seen by GetKeyState under Wine.
// The clipboard is read from this process, which shares the tool's Wine desktop.

#include "command_steps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace gui_tests {
namespace {

void Press(HWND window, UINT key) {
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
  const LPARAM released = (LPARAM{1} << 30) | static_cast<LPARAM>(0x80000000u);
  gui::Post(window, WM_KEYDOWN, key, 1 | scan);
  // The tool may have handled the press already: Enter or Esc in a prompt closes it, and
  // then the release has no window to go to, as with a user's key.
  if (!PostMessageW(window, WM_KEYUP, key, 1 | scan | released) && IsWindow(window)) {
    throw std::runtime_error(gui::LastErrorMessage("PostMessageW WM_KEYUP"));
  }
}

std::string Hex(const std::string& bytes) {
  std::string result;
  for (const unsigned char c : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", c);
    result += digits;
  }
  return result;
}

HWND FocusOf(HWND main) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) {
    return nullptr;
  }
  return info.hwndFocus;
}

std::string DescribeFocus(HWND main) {
  const HWND focus = FocusOf(main);
  return focus == nullptr ? "nothing" : focus == main ? "the main window itself" : gui::Describe(focus);
}

// Joins the tool's input state for as long as it lives, so that SetForegroundWindow and
// SetFocus from here act on the tool's windows.
class AttachedInput {
 public:
  explicit AttachedInput(HWND main) : tool_(GetWindowThreadProcessId(main, nullptr)) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // AttachThreadInput needs a queue here
    if (!AttachThreadInput(GetCurrentThreadId(), tool_, TRUE)) {
      throw std::runtime_error(gui::LastErrorMessage("AttachThreadInput"));
    }
  }
  ~AttachedInput() { AttachThreadInput(GetCurrentThreadId(), tool_, FALSE); }
  AttachedInput(const AttachedInput&) = delete;
  AttachedInput& operator=(const AttachedInput&) = delete;

 private:
  DWORD tool_;
};

// Other tests start windows meanwhile, which take the foreground from the tool; a user's
// keys only ever reach the window in front, so the tool is brought there first. Where its
// focus then goes is the tool's own doing.
void BringToFront(HWND main) {
  {
    const AttachedInput attached(main);
    SetForegroundWindow(main);
  }
  gui::Sync(main);
}

// Waits until the focus is on expected; a failure names where it is instead. Brought to
// the front again while waiting: a window of another prefix on the same X display can
// take the activation away, and the tool must then put the focus back itself.
void ExpectFocus(HWND main, HWND expected, const char* when) {
  EXPECT_TRUE(gui::Poll(
      [&] {
        BringToFront(main);
        return FocusOf(main) == expected;
      },
      gui::kDefaultTimeout))
      << when << ": the focus is on " << DescribeFocus(main) << ", not on " << gui::Describe(expected);
}

// A key typed into the tool: posted to the control with the focus, which must be one of its controls.
void Type(HWND main, UINT key) {
  BringToFront(main);
  const HWND focus = FocusOf(main);
  if (focus == nullptr || !IsChild(main, focus)) {
    throw std::runtime_error("no control of the tool has the focus, but " + DescribeFocus(main));
  }
  Press(focus, key);
}

// Presses Tab from one control of the design to another, checking that the focus passes
// every control in between in the designed order.
void TabFromTo(const Session& session, const designed::Control& from, const designed::Control& to) {
  const auto at = [](const designed::Control& control) {
    size_t index = 0;
    while (designed::kControls[index].id != control.id) ++index;
    return index;
  };
  for (size_t index = at(from); index != at(to);) {
    index = (index + 1) % designed::kControls.size();
    Type(session.Main(), VK_TAB);
    ExpectFocus(session.Main(), session.Control(designed::kControls[index]), "after Tab");
  }
}

// Returns once the tool has handled every message posted to it so far (the keys, and what
// they started up to its next prompt or box): the posted marker comes after them in its
// queue. A marker extent, then the list's own again.
void WaitUntilHandled(HWND list) {
  const LRESULT extent = gui::Send(list, LB_GETHORIZONTALEXTENT);
  const WPARAM marker = extent == 1 ? 2 : 1;
  gui::Post(list, LB_SETHORIZONTALEXTENT, marker);
  gui::PollOrThrow([&] { return gui::Send(list, LB_GETHORIZONTALEXTENT) == static_cast<LRESULT>(marker); },
                   "the tool to handle the keys");
  gui::Send(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent));
}

size_t CountStarting(const std::vector<std::string>& lines, const std::string& start) {
  size_t count = 0;
  for (const std::string& line : lines) {
    count += line.rfind(start, 0) == 0 ? 1 : 0;
  }
  return count;
}

// --- Enter and Esc in the prompts ---------------------------------------------------

struct PromptKeyCase {
  const char* name;
  int escAt;  // the prompt (1 to 3) where Esc is pressed; 0: Enter at all three
  Lines log;
};

void PrintTo(const PromptKeyCase& c, std::ostream* out) { *out << c.name; }

const std::wstring kTypedText = L"typed, then Enter";

const PromptKeyCase kPromptKeyCases[] = {
    {"EnterAtEachPrompt", 0, {kFoundLine, kDefaultUid, kWriteOkLine}},
    {"EscAtUid", 1, {kFoundLine}},
    {"EscAtBlock", 2, {kFoundLine, kDefaultUid}},
    {"EscAtData", 3, {kFoundLine, kDefaultUid}},
};

class PromptKeyTest : public ::testing::TestWithParam<PromptKeyCase> {};

// Each prompt gets a text typed in first, so Enter must submit what the box holds.
TEST_P(PromptKeyTest, EnterSubmitsAndEscStopsTheWrite) {
  const PromptKeyCase& c = GetParam();
  Session session({.simulator = true});
  gui::Click(session.WriteButton());
  const std::wstring typed[] = {kDefaultUid, L"3", kTypedText};
  for (int at = 1; at <= 3; ++at) {
    SCOPED_TRACE(testing::Message() << "prompt " << at);
    const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
    gui::Send(prompt.Edit(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed[at - 1].c_str()));
    Press(prompt.Edit(), at == c.escAt ? VK_ESCAPE : VK_RETURN);
    ASSERT_TRUE(prompt.WaitClosed()) << "the prompt ignored the key";
    if (at == c.escAt) {
      break;
    }
  }
  gui::WaitForListCount(session.List(), static_cast<int>(c.log.size()));
  WaitUntilHandled(session.List());
  EXPECT_EQ(session.Log(), c.log);
  EXPECT_FALSE(gui::FindPrompt(session.Pid())) << "another prompt came up";
  EXPECT_TRUE(IsWindowEnabled(session.Main()));

  // A close waits until the command has ended: one still asking for more keeps the tool running.
  const auto exitCode = session.Close();
  ASSERT_TRUE(exitCode.has_value()) << (gui::FindPrompt(session.Pid()) ? "another prompt came up" : "no exit");
  EXPECT_EQ(*exitCode, 0u);
  const std::vector<std::string> journal = ReadLines(session.JournalPath());
  const size_t writes = CountStarting(journal, "TSK_Write ");
  if (c.escAt == 0) {
    ASSERT_EQ(writes, 1u);
    for (const std::string& line : journal) {
      if (line.rfind("TSK_Write ", 0) == 0) {
        EXPECT_NE(line.find("block=3 text=" + Hex(gui::Narrow(kTypedText)) + " "), std::string::npos) << line;
      }
    }
  } else {
    EXPECT_EQ(writes, 0u);
  }
  // An open dongle is closed also when the command stops at a later prompt.
  EXPECT_EQ(CountStarting(journal, "TSK_Open "), c.escAt == 1 ? 0u : 1u);
  EXPECT_EQ(CountStarting(journal, "TSK_Close "), c.escAt == 1 ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Prompt, PromptKeyTest, ::testing::ValuesIn(kPromptKeyCases),
                         [](const auto& test) { return std::string(test.param.name); });

// --- Enter and Esc on the idle window --------------------------------------------------

enum class Starts { Nothing, Write, Read };

struct IdleKeyCase {
  std::string name;
  const designed::Control* on;  // reached by Tab from the log
  UINT key;
  Starts starts;
};

void PrintTo(const IdleKeyCase& c, std::ostream* out) { *out << c.name; }

// Esc on every control; Enter on the log, and on each button for what its command does.
const std::vector<IdleKeyCase> kIdleKeyCases = [] {
  std::vector<IdleKeyCase> cases;
  for (const designed::Control& control : designed::kControls) {
    const std::string name = control.id == designed::kList.id ? "Log" : gui::Narrow(control.caption);
    cases.push_back({"EscOn" + name, &control, VK_ESCAPE, Starts::Nothing});
  }
  cases.push_back({"EnterOnLog", &designed::kList, VK_RETURN, Starts::Nothing});
  cases.push_back({"EnterOnWrite", &designed::kWrite, VK_RETURN, Starts::Write});
  cases.push_back({"EnterOnRead", &designed::kRead, VK_RETURN, Starts::Read});
  return cases;
}();

class IdleKeyTest : public ::testing::TestWithParam<IdleKeyCase> {};

// Esc never starts anything; Enter presses a focused button, as in a dialog, and nothing else.
TEST_P(IdleKeyTest, OnlyEnterOnAButtonRunsItsCommand) {
  const IdleKeyCase& c = GetParam();
  Session session({.simulator = true});
  const HWND main = session.Main();
  ExpectFocus(main, session.List(), "at start");
  TabFromTo(session, designed::kList, *c.on);
  ASSERT_FALSE(HasFailure());

  if (c.starts == Starts::Nothing) {
    // Once more and again: each press must be as harmless as the first.
    for (int i = 0; i < 3; ++i) {
      Type(main, c.key);
      WaitUntilHandled(session.List());
      ASSERT_FALSE(gui::FindPrompt(session.Pid())) << "the key opened a prompt";
    }
    EXPECT_EQ(CountStarting(ReadLines(session.JournalPath()), "TSK_Find "), 0u);
    EXPECT_TRUE(session.Log().empty());
    ExpectFocus(main, session.Control(*c.on), "after the keys");
  } else {
    Type(main, c.key);
    const std::vector<std::wstring> answers = {kDefaultUid, L"4", L"by Enter"};
    const size_t prompts = c.starts == Starts::Write ? 3 : 2;
    for (size_t i = 0; i < prompts; ++i) {
      const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
      prompt.Answer(answers[i]);
      ASSERT_TRUE(prompt.WaitClosed());
    }
    const Lines expected =
        c.starts == Starts::Write ? Lines{kFoundLine, kDefaultUid, kWriteOkLine} : Lines{kFoundLine, kReadLabel};
    EXPECT_EQ(gui::WaitForListCount(session.List(), static_cast<int>(expected.size())), expected);
    const std::vector<std::string> journal = ReadLines(session.JournalPath());
    EXPECT_EQ(CountStarting(journal, "TSK_Find "), 1u);
    EXPECT_EQ(CountStarting(journal, "TSK_Write "), c.starts == Starts::Write ? 1u : 0u);
    EXPECT_EQ(CountStarting(journal, "TSK_Read "), c.starts == Starts::Read ? 1u : 0u);
  }
  const auto exitCode = session.Close();
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Idle, IdleKeyTest, ::testing::ValuesIn(kIdleKeyCases),
                         [](const auto& test) { return test.param.name; });

// --- The focus after prompts and boxes ------------------------------------------------

// Tab and Space only, each sent to whatever has the focus: the sequence gets through only
// if the focus comes back to its control after every prompt and box.
TEST(Focus, ReturnsToItsControlAfterPromptsAndErrorBox) {
  Session session({.simulator = true});
  const HWND main = session.Main();
  const HWND write = session.WriteButton();
  const HWND read = session.ReadButton();

  ExpectFocus(main, session.List(), "at start");
  TabFromTo(session, designed::kList, designed::kWrite);
  Type(main, VK_SPACE);
  {
    const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
    EXPECT_EQ(gui::Text(prompt.Label()), L"please input uid : ");
    Press(prompt.Edit(), VK_ESCAPE);
    ASSERT_TRUE(prompt.WaitClosed());
  }
  ExpectFocus(main, write, "after a cancelled prompt");

  TabFromTo(session, designed::kWrite, designed::kRead);
  Type(main, VK_SPACE);
  for (const std::wstring& answer : {kDefaultUid, std::wstring(L"0")}) {
    const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
    prompt.Answer(answer);
    ASSERT_TRUE(prompt.WaitClosed());
  }
  EXPECT_EQ(gui::WaitForListCount(session.List(), 2).back(), kReadLabel);
  ExpectFocus(main, read, "after a finished command");

  // Around past the last control, back to the log and on.
  TabFromTo(session, designed::kRead, designed::kList);
  TabFromTo(session, designed::kList, designed::kWrite);
  Type(main, VK_SPACE);
  for (const std::wstring& answer : {kDefaultUid, std::wstring(L"12x")}) {
    const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
    prompt.Answer(answer);
    ASSERT_TRUE(prompt.WaitClosed());
  }
  const gui::MessageBoxWindow box = gui::WaitForMessageBox(session.Pid());
  EXPECT_EQ(box.Text(), L"'12x' is not a valid integer value.");
  box.Dismiss();
  ASSERT_TRUE(box.WaitClosed());
  ExpectFocus(main, write, "after the error box");
  Type(main, VK_SPACE);
  const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
  prompt.Cancel();
  ASSERT_TRUE(prompt.WaitClosed());

  const auto exitCode = session.Close();
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0u);
}

// --- Copying the log ----------------------------------------------------------------

const std::wstring kSentinel = L"(put here by the test)";

void SetClipboard(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) {
    throw std::runtime_error(gui::LastErrorMessage("OpenClipboard"));
  }
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory != nullptr) {
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

std::wstring ClipboardText() {
  if (!OpenClipboard(nullptr)) {
    throw std::runtime_error(gui::LastErrorMessage("OpenClipboard"));
  }
  std::wstring result = L"(no text)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      result = text;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return result;
}

std::wstring Joined(const Lines& lines) {
  std::wstring text;
  for (const std::wstring& line : lines) {
    text += (text.empty() ? L"" : L"\r\n") + line;
  }
  return text;
}

// A tool with a log of five lines: a Write and a Read.
class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBlock(session_, 2, L"copied");
    log_ = ReadBlock(session_, 2);
    ASSERT_EQ(log_.size(), 5u);
    ASSERT_EQ(log_.back(), kReadLabel + L"copied");
  }

  Session session_{{.simulator = true}};
  Lines log_;
};

void SendKeys(std::initializer_list<std::pair<WORD, bool>> keys)  // key, released
{
  std::vector<INPUT> inputs;
  for (const auto& [key, released] : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = released ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Ctrl+C typed into the log while the tool is in front with the log focused, then Down:
// once Down has moved the selection, the Ctrl+C before it has been handled as well.
void TypeCtrlCThenDown(HWND main, HWND list) {
  const AttachedInput attached(main);
  SetForegroundWindow(main);
  SetFocus(list);
  SendKeys({{VK_CONTROL, false}, {'C', false}, {'C', true}, {VK_CONTROL, true}, {VK_DOWN, false}, {VK_DOWN, true}});
  const auto before = gui::Send(list, LB_GETCURSEL);
  gui::Poll([&] { return gui::Send(list, LB_GETCURSEL) != before; });
}

enum class CopyBy { CtrlC, WmCopy };

// With a line selected it goes to the clipboard, exactly; with none the clipboard keeps
// what the user had there, as an edit box leaves it.
TEST_F(CopyTest, CtrlCAndWmCopyCopyTheSelectedLineOrLeaveTheClipboard) {
  const HWND list = session_.List();
  for (const CopyBy by : {CopyBy::CtrlC, CopyBy::WmCopy}) {
    for (int index = -1; index < static_cast<int>(log_.size()) - 1; ++index) {
      SCOPED_TRACE(testing::Message() << (by == CopyBy::CtrlC ? "Ctrl+C" : "WM_COPY") << ", line " << index);
      SetClipboard(kSentinel);
      gui::Send(list, LB_SETCURSEL, static_cast<WPARAM>(index));
      if (by == CopyBy::WmCopy) {
        gui::Send(list, WM_COPY);
      } else {
        TypeCtrlCThenDown(session_.Main(), list);
        ASSERT_EQ(gui::Send(list, LB_GETCURSEL), index + 1) << "the typed keys did not reach the log";
      }
      EXPECT_EQ(ClipboardText(), index < 0 ? kSentinel : log_[static_cast<size_t>(index)]);
    }
  }
}

HWND FindMenu(DWORD processId) {
  for (HWND window : gui::TopLevelWindows(processId)) {
    if (IsWindowVisible(window) && gui::ClassName(window) == L"#32768") {
      return window;
    }
  }
  return nullptr;
}

enum class Copied { SelectedLine, AllLines, Nothing };

constexpr int kFromKeyboard = -1;   // WM_CONTEXTMENU with -1, as Shift+F10 and the Menu key send it
constexpr int kBelowTheLines = -2;  // a right-click on the empty part of the log

struct MenuCase {
  const char* name;
  int selected;            // LB_SETCURSEL before the menu; -1: none
  int clicked;             // the line right-clicked, or one of the two above
  std::vector<UINT> keys;  // posted to the menu window
  Copied copied;
  int selectedAfter;  // the line selected once the menu is gone
  int topIndex = 0;   // above 0: lines added after the log's, scrolled so this one is at the top
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

// The first Down highlights "Copy", the second "Copy all".
const MenuCase kMenuCases[] = {
    {"CopyAllWithNothingSelected", -1, kBelowTheLines, {VK_DOWN, VK_DOWN, VK_RETURN}, Copied::AllLines, -1},
    {"CopyAllWithALineSelected", 1, kFromKeyboard, {VK_DOWN, VK_DOWN, VK_RETURN}, Copied::AllLines, 1},
    {"RightClickSelectsTheLineUnderThePointer", 3, 1, {VK_DOWN, VK_RETURN}, Copied::SelectedLine, 1},
    {"RightClickWithNothingSelected", -1, 2, {VK_DOWN, VK_RETURN}, Copied::SelectedLine, 2},
    {"RightClickBelowTheLinesKeepsTheSelection", 3, kBelowTheLines, {VK_DOWN, VK_RETURN}, Copied::SelectedLine, 3},
    {"CopySelectedLineFromKeyboardMenu", 4, kFromKeyboard, {VK_DOWN, VK_RETURN}, Copied::SelectedLine, 4},
    {"EscapeCopiesNothing", 0, 2, {VK_ESCAPE}, Copied::Nothing, 2},
    {"RightClickOnAScrolledLogSelectsTheLineUnderThePointer", 0, 3, {VK_DOWN, VK_RETURN}, Copied::SelectedLine, 3, 2},
};

RECT ClientOnScreen(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The screen point in the middle of a line of the list, or just below its last line.
POINT PointAtLine(HWND list, int line) {
  const RECT client = ClientOnScreen(list);
  const auto height = static_cast<int>(gui::Send(list, LB_GETITEMHEIGHT));
  const auto top = static_cast<int>(gui::Send(list, LB_GETTOPINDEX));
  const auto count = static_cast<int>(gui::Send(list, LB_GETCOUNT));
  POINT at{client.left + 20, client.top + ((line == kBelowTheLines ? count : line) - top) * height + height / 2};
  return at;
}

class ContextMenuTest : public CopyTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ContextMenuTest, ChosenItemCopies) {
  const MenuCase& c = GetParam();
  const HWND list = session_.List();
  if (c.topIndex > 0) {
    for (int i = 0; i < 40; ++i) {
      const std::wstring line = L"filler " + std::to_wstring(i);
      gui::Send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
  }
  SetClipboard(kSentinel);
  gui::Send(list, LB_SETCURSEL, static_cast<WPARAM>(c.selected));
  // After the selection, which scrolls its line into view.
  if (c.topIndex > 0) {
    gui::Send(list, LB_SETTOPINDEX, static_cast<WPARAM>(c.topIndex));
    ASSERT_EQ(gui::Send(list, LB_GETTOPINDEX), c.topIndex) << "the log did not scroll";
  }
  const POINT at = PointAtLine(list, c.clicked);
  const LPARAM point = c.clicked == kFromKeyboard ? -1 : MAKELPARAM(at.x, at.y);
  gui::Post(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), point);
  const HWND menu = gui::PollOrThrow([&] { return FindMenu(session_.Pid()); }, "the popup menu");
  if (c.clicked == kFromKeyboard) {
    // Opened under the selected line, not at the list's corner.
    const POINT line = PointAtLine(list, c.selected);
    const auto height = static_cast<int>(gui::Send(list, LB_GETITEMHEIGHT));
    EXPECT_EQ(gui::WindowRect(menu).top, line.y - height / 2 + height) << "the menu is not under the selected line";
  } else {
    EXPECT_EQ(gui::WindowRect(menu).top, at.y) << "the menu is not at the pointer";
  }
  for (const UINT key : c.keys) {
    Press(menu, key);
  }
  ASSERT_TRUE(gui::Poll([&] { return FindMenu(session_.Pid()) == nullptr; })) << "the menu is still up";
  gui::Sync(list);  // the copy happens after the menu loop returns

  EXPECT_EQ(gui::Send(list, LB_GETCURSEL), c.selectedAfter);
  const std::wstring expected = c.copied == Copied::AllLines       ? Joined(log_)
                                : c.copied == Copied::SelectedLine ? log_[static_cast<size_t>(c.selectedAfter)]
                                                                   : kSentinel;
  EXPECT_EQ(ClipboardText(), expected);
  // The window goes on working after the menu.
  EXPECT_EQ(ReadBlock(session_, 2).back(), kReadLabel + L"copied");
}

// The scroll bars are the system's: a right-click there opens no menu of the log's
// and leaves the selection, while one on a line of the same log opens it.
TEST_F(CopyTest, ScrollBarsKeepTheirOwnMenu) {
  const HWND list = session_.List();
  // Lines enough for the vertical scroll bar, one wide enough for the horizontal one.
  for (int i = 0; i < 40; ++i) {
    const std::wstring line = i == 0 ? std::wstring(300, L'w') : L"filler " + std::to_wstring(i);
    gui::Send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  // The tool widens its scroll extent only for the lines it adds itself.
  gui::Send(list, LB_SETHORIZONTALEXTENT, 2000);
  gui::Send(list, LB_SETCURSEL, 1);
  RECT frame{};
  GetWindowRect(list, &frame);
  const RECT client = ClientOnScreen(list);
  const POINT onVertical{(client.right + frame.right) / 2, (frame.top + frame.bottom) / 2};
  const POINT onHorizontal{(frame.left + frame.right) / 2, (client.bottom + frame.bottom) / 2};
  for (const POINT at : {onVertical, onHorizontal}) {
    SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y);
    const LRESULT hit = gui::Send(list, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(hit == HTVSCROLL || hit == HTHSCROLL) << "not on a scroll bar: hit test " << hit;
    gui::Post(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(at.x, at.y));
    gui::Sync(list);
    EXPECT_EQ(FindMenu(session_.Pid()), nullptr) << "the log's menu opened on its scroll bar";
    if (const HWND menu = FindMenu(session_.Pid())) {
      Press(menu, VK_ESCAPE);
      gui::Poll([&] { return FindMenu(session_.Pid()) == nullptr; });
    }
    EXPECT_EQ(gui::Send(list, LB_GETCURSEL), 1);
  }
  const POINT onLine = PointAtLine(list, 2);
  gui::Post(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(onLine.x, onLine.y));
  const HWND menu = gui::PollOrThrow([&] { return FindMenu(session_.Pid()); }, "the popup menu");
  Press(menu, VK_ESCAPE);
  ASSERT_TRUE(gui::Poll([&] { return FindMenu(session_.Pid()) == nullptr; })) << "the menu is still up";
}

INSTANTIATE_TEST_SUITE_P(Menu, ContextMenuTest, ::testing::ValuesIn(kMenuCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace gui_tests
