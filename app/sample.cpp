// The program block: start the application, show the main window, run until it closes.
// The file and the program are called sample as designed.
#include <windows.h>

#include "app/main.h"
#include "vcl/win32/application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Application.Initialize();
  Application.Title = L"Init TESSIK";
  Application.CreateForm(Form1);
  return Application.Run();
}
