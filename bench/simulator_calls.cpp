// Cost of each call of a simulated Tessik.dll, in one process, journal off.
//
//   bench_simulator_calls [--calls N] [--rounds R] LIBRARY...
//
// Each library is loaded in turn with a fresh state file of its own; per round it
// answers N calls of each kind (find; open and close; read; write), and the libraries
// take turns round after round, so the machine's load falls on all of them alike.
// Prints the median per-call time of each kind over the rounds, in microseconds.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Find = std::int32_t(__stdcall*)();
using Open = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, std::int32_t*);
using Close = std::int32_t(__stdcall*)(std::int32_t);
using Write = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, const char*);
using Read = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, char*);

constexpr std::int32_t kUid = -1163005939;
const char* const kKinds[] = {"find", "open+close", "read", "write"};

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

struct Library {
  std::wstring path;
  std::wstring state;
  HMODULE module = nullptr;
  Find find = nullptr;
  Open open = nullptr;
  Close close = nullptr;
  Write write = nullptr;
  Read read = nullptr;
  std::vector<double> perCall[4];  // microseconds, one per round
};

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool Load(Library& library, int index) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  library.state = std::wstring(folder) + L"bench-simulator-calls-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(index) + L".txt";
  DeleteFileW(library.state.c_str());
  library.module = LoadLibraryW(library.path.c_str());
  if (library.module == nullptr) return false;
  library.find = Resolve<Find>(library.module, "TSK_Find");
  library.open = Resolve<Open>(library.module, "TSK_Open");
  library.close = Resolve<Close>(library.module, "TSK_Close");
  library.write = Resolve<Write>(library.module, "TSK_Write");
  library.read = Resolve<Read>(library.module, "TSK_Read");
  return library.find && library.open && library.close && library.write && library.read;
}

// One round of n calls of each kind; false when a call failed.
bool Round(Library& library, int n) {
  SetEnvironmentVariableW(L"TESSIK_SIM_STATE", library.state.c_str());
  SetEnvironmentVariableW(L"TESSIK_SIM_LOG", nullptr);
  std::int32_t hardwareId = 0;
  const std::int32_t handle = library.open(1, kUid, &hardwareId);
  if (handle < 0 || library.write(handle, 0, "Init TESSIK") != 0) return false;
  char buffer[513];
  bool ok = true;
  for (int kind = 0; kind < 4; ++kind) {
    const double start = Now();
    for (int i = 0; i < n; ++i) {
      switch (kind) {
        case 0: ok = ok && library.find() == 1; break;
        case 1: {
          const std::int32_t opened = library.open(1, kUid, &hardwareId);
          ok = ok && opened >= 0 && library.close(opened) == 0;
          break;
        }
        case 2: ok = ok && library.read(handle, 0, buffer) == 0; break;
        default: ok = ok && library.write(handle, 1, i % 2 == 0 ? "even" : "odd") == 0; break;
      }
    }
    // open+close is two calls.
    library.perCall[kind].push_back((Now() - start) * 1e6 / n / (kind == 1 ? 2 : 1));
  }
  return library.close(handle) == 0 && ok;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int calls = 500;
  int rounds = 7;
  std::vector<Library> libraries;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--calls" && i + 1 < argc) {
      calls = std::stoi(argv[++i]);
    } else if (arg == L"--rounds" && i + 1 < argc) {
      rounds = std::stoi(argv[++i]);
    } else {
      Library library;
      library.path = arg;
      libraries.push_back(std::move(library));
    }
  }
  if (libraries.empty() || calls < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: bench_simulator_calls [--calls N] [--rounds R] LIBRARY...\n");
    return 2;
  }
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    if (!Load(libraries[i], static_cast<int>(i))) {
      std::fprintf(stderr, "cannot load %ls\n", libraries[i].path.c_str());
      return 1;
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (Library& library : libraries) {
      if (!Round(library, calls)) {
        std::fprintf(stderr, "a call of %ls failed\n", library.path.c_str());
        return 1;
      }
    }
  }
  std::printf("us per call, median of %d rounds of %d calls each\n", rounds, calls);
  std::printf("%-12s", "library");
  for (const char* kind : kKinds) std::printf(" %12s", kind);
  std::printf("\n");
  for (Library& library : libraries) {
    std::printf("%ls\n%-12s", library.path.c_str(), "");
    for (auto& times : library.perCall) std::printf(" %12.1f", Median(times));
    std::printf("\n");
    FreeLibrary(library.module);
    DeleteFileW(library.state.c_str());
  }
  return 0;
}
