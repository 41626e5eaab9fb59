// The program block of station.exe: read the command line, show the station window, run
// until it closes.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "station_window/start_arguments.h"
#include "station_window/station_form.h"
#include "vcl/win32/application.h"

namespace {

std::vector<std::wstring> CommandLineArguments() {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return {};
  std::vector<std::wstring> arguments(words + (count > 0 ? 1 : 0), words + count);
  LocalFree(words);
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Application.Initialize();
  Application.Title = L"Init TESSIK Station";
  const StartArguments start = ReadStartArguments(CommandLineArguments());
  if (!start.problem.empty()) {
    Application.ShowException(L"station.exe: " + start.problem + L"\n\n" + kStationUsage);
    return 2;
  }
  Application.CreateForm(StationForm, start.files);
  return Application.Run();
}
