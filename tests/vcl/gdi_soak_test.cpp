// Long use of the form layer in its own process: hundreds of prompts and font
// changes leave no GDI object behind. Wine answers GetGuiResources with 0, but it
// hands freed slots of its per-process GDI table out again, so how high a burst
// of fresh objects reaches in that table climbs with every object left behind
// and stays put otherwise.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "application.h"
#include "form.h"
#include "input_query.h"

namespace {

// Objects in use, or on Wine that count plus a constant: the highest table slot
// (the low 16 bits of a handle) a burst of fresh regions takes. The burst is larger
// than the free list, which holds mostly the previous burst, so it reaches past
// every slot in use.
unsigned GdiObjectsInUse() {
  if (const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return counted;
  constexpr int kBurst = 4000;
  std::vector<HRGN> burst;
  unsigned highest = 0;
  for (int i = 0; i < kBurst; ++i) {
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    if (region == nullptr) break;
    burst.push_back(region);
    highest = std::max(highest, static_cast<unsigned>(reinterpret_cast<UINT_PTR>(region) & 0xFFFF));
  }
  for (HRGN region : burst) DeleteObject(region);
  EXPECT_EQ(burst.size(), static_cast<size_t>(kBurst)) << "the GDI table ran full";
  return highest;
}

BOOL CALLBACK ConfirmPrompt(HWND window, LPARAM answered) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring(className) != L"#32770") return TRUE;
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  *reinterpret_cast<bool*>(answered) = true;
  return FALSE;
}

// Runs inside the prompt's own message loop: OK once the prompt exists.
void CALLBACK AnswerPrompt(HWND, UINT, UINT_PTR timer, DWORD) {
  bool answered = false;
  EnumThreadWindows(GetCurrentThreadId(), &ConfirmPrompt, reinterpret_cast<LPARAM>(&answered));
  if (answered) KillTimer(nullptr, timer);
}

const FormDesign kSoakDesign{L"TVclSoakForm", L"Vcl soak", {10, 10, 300, 200}, L"MS Sans Serif", -11};

class SoakForm : public TForm {
 public:
  SoakForm() : TForm(kSoakDesign) {}
  TButton Button;

 protected:
  void CreateComponents() override {
    Button.Create(Handle(), 1, ButtonDesign{L"OK", {10, 10, 75, 25}});
    Insert(Button);
  }
};

// A move to a screen of another DPI: the form makes its font anew.
void ChangeDpi(const SoakForm& form, int dpi) {
  RECT frame;
  GetWindowRect(form.Handle(), &frame);
  SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));
}

TEST(GdiSoak, PromptsAndFontChangesLeaveNoObjectBehind) {
  SoakForm* form = nullptr;
  Application.CreateForm(form);
  form->Show();
  const auto cycle = [&](int i) {
    SetTimer(nullptr, 0, 1, &AnswerPrompt);
    ASSERT_EQ(InputQuery(L"Input", L"please input uid : ", std::to_wstring(i)), std::optional(std::to_wstring(i)));
    ChangeDpi(*form, i % 2 == 0 ? 144 : 96);
  };
  // The first round fills the system's caches.
  for (int i = 0; i < 10; ++i) cycle(i);
  const unsigned first = GdiObjectsInUse();
  constexpr int kCycles = 200;
  for (int i = 0; i < kCycles; ++i) {
    cycle(i);
    if (HasFatalFailure()) return;
  }
  const unsigned last = GdiObjectsInUse();
  std::cout << "[          ] GDI objects in use (or highest slot) after warm-up " << first << ", after " << kCycles
            << " prompts and font changes " << last << "\n";
  // One device context or font left behind per prompt would add about 200.
  EXPECT_LE(last, first + 10);
}

}  // namespace
