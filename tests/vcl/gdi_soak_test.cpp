// Long use of the form layer in its own process: hundreds of prompts and font
// changes leave no GDI object and no device context behind. Wine answers GetGuiResources with 0, but it
// hands freed slots of its per-process GDI table out again, so how high a burst
// of fresh objects reaches in that table climbs with every object left behind
// and stays put otherwise.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vcl/win32/application.h"
#include "vcl/win32/form.h"
#include "vcl/win32/input_query.h"

namespace {

// Device contexts this program took and has not given back, counted by swapping
// the program's own imports of the taking and releasing calls. This sees a
// window's DC left behind too, which Wine gives back silently with the window.
namespace dc_count {

int outstanding = 0;
int taken = 0;
decltype(&GetDC) realGetDC = nullptr;
decltype(&GetDCEx) realGetDCEx = nullptr;
decltype(&GetWindowDC) realGetWindowDC = nullptr;
decltype(&ReleaseDC) realReleaseDC = nullptr;

HDC WINAPI CountedGetDC(HWND window) {
  HDC dc = realGetDC(window);
  if (dc != nullptr) ++outstanding, ++taken;
  return dc;
}
HDC WINAPI CountedGetDCEx(HWND window, HRGN clip, DWORD flags) {
  HDC dc = realGetDCEx(window, clip, flags);
  if (dc != nullptr) ++outstanding, ++taken;
  return dc;
}
HDC WINAPI CountedGetWindowDC(HWND window) {
  HDC dc = realGetWindowDC(window);
  if (dc != nullptr) ++outstanding, ++taken;
  return dc;
}
int WINAPI CountedReleaseDC(HWND window, HDC dc) {
  const int released = realReleaseDC(window, dc);
  if (released == 1) --outstanding;
  return released;
}

// Points this program's import of user32!name at replacement; returns the old address.
void* SwapImport(const char* name, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), "user32.dll") != 0) continue;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
      DWORD protection = 0;
      VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE, &protection);
      void* old = reinterpret_cast<void*>(addresses->u1.Function);
      addresses->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection, &protection);
      return old;
    }
  }
  return nullptr;
}

}  // namespace dc_count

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
  using namespace dc_count;
  realGetDC = reinterpret_cast<decltype(&GetDC)>(SwapImport("GetDC", reinterpret_cast<void*>(&CountedGetDC)));
  realGetDCEx = reinterpret_cast<decltype(&GetDCEx)>(SwapImport("GetDCEx", reinterpret_cast<void*>(&CountedGetDCEx)));
  realGetWindowDC =
      reinterpret_cast<decltype(&GetWindowDC)>(SwapImport("GetWindowDC", reinterpret_cast<void*>(&CountedGetWindowDC)));
  realReleaseDC =
      reinterpret_cast<decltype(&ReleaseDC)>(SwapImport("ReleaseDC", reinterpret_cast<void*>(&CountedReleaseDC)));
  ASSERT_NE(realGetDC, nullptr) << "the form layer takes device contexts with GetDC";
  ASSERT_NE(realReleaseDC, nullptr) << "and gives them back with ReleaseDC";

  SoakForm* form = nullptr;
  Application.CreateForm(form);
  form->Show();
  const auto cycle = [&](int i) {
    SetTimer(nullptr, 0, 1, &AnswerPrompt);
    ASSERT_EQ(InputQuery(L"Input", L"please input uid : ", std::to_wstring(i), 255), std::optional(std::to_wstring(i)));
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
  // One device context or font left behind per prompt would add about 200; Wine's
  // own caches take a few dozen slots once, at some point of the run.
  EXPECT_LE(last, first + 60);
  EXPECT_GE(taken, kCycles) << "each prompt measures its text on a device context";
  EXPECT_EQ(outstanding, 0) << "device contexts taken and not given back";
}

}  // namespace
