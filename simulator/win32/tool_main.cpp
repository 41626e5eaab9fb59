// tessik-sim.exe: plugs and unplugs simulated dongles and holds the state file's lock,
// with the library's own lock and atomic save (simulator/README.md, "Plugging and unplugging").
#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "model/disk_file_system.h"
#include "model/tool.h"
#include "win32/environment.h"
#include "win32/utf8.h"

int wmain(int argc, wchar_t** argv) {
  try {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(tessik::sim::Narrow(argv[i]));
    tessik::sim::DiskFileSystem files;
    return tessik::sim::RunTool(arguments, files, tessik::sim::StatePathFromEnvironment(), std::cout, std::cerr,
                                [](std::chrono::milliseconds pause) { Sleep(static_cast<DWORD>(pause.count())); });
  } catch (const std::exception& error) {
    std::cerr << "tessik-sim: " << error.what() << '\n';
    return tessik::sim::kToolStateUnusable;
  }
}
