// The cost of one call through a Tessik.dll: the library named, loaded by its full
// path, called in rounds of TSK_Find, TSK_Open, TSK_Write, TSK_Read and TSK_Close.
// Prints the median, over batches of rounds, of the time per call in microseconds.
//
//   bench_trace_calls.exe --library <path> [--rounds N] [--batch M]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "device/entry_points.h"

namespace {

// One pointer for each name in TSK_ENTRY_POINTS. The same table drives the lookups in wmain, so a
// name added there gets both its pointer and its lookup, and a library that lacks it ends the run.
struct Entries {
#define BENCH_ENTRY(result, name, parameters) result(TSK_API* name) parameters = nullptr;
  TSK_ENTRY_POINTS(BENCH_ENTRY)
#undef BENCH_ENTRY
};

// Must equal the number of library calls in Round, since the time of a batch is divided by it.
constexpr int kCallsPerRound = 5;

// Counter ticks over ticks per second. The zero point is arbitrary, so use the difference of two
// results. The frequency is fixed while Windows runs and is asked for once.
double Seconds() {
  static const double frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return static_cast<double>(value.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency;
}

// The handle from TSK_Open goes to the three calls after it, so the order of the calls matters.
void Round(const Entries& entries, char* buffer) {
  std::int32_t hardwareId = 0;
  entries.TSK_Find();
  const std::int32_t handle = entries.TSK_Open(1, -1163005939, &hardwareId);
  entries.TSK_Write(handle, 0, "bench line");
  entries.TSK_Read(handle, 0, buffer);
  entries.TSK_Close(handle);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* library = nullptr;
  int rounds = 4000;
  int batch = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::wcscmp(argv[i], L"--library") == 0) library = argv[i + 1];
    if (std::wcscmp(argv[i], L"--rounds") == 0) rounds = _wtoi(argv[i + 1]);
    if (std::wcscmp(argv[i], L"--batch") == 0) batch = _wtoi(argv[i + 1]);
  }
  // With rounds >= batch >= 1 at least one batch is timed, so perCall has a median, and the loops
  // below move forward. A word that _wtoi cannot convert gives 0 and ends here too.
  if (library == nullptr || rounds < batch || batch < 1) {
    std::fputs("usage: bench_trace_calls --library <path> [--rounds N] [--batch M]\n", stderr);
    return 2;
  }
  // The flag has Windows look for the library's own dependencies in the library's directory first;
  // it needs an absolute path.
  const HMODULE module = LoadLibraryExW(library, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %ls: error %lu\n", library, GetLastError());
    return 1;
  }
  Entries entries;
#define BENCH_RESOLVE(result, name, parameters)                                                              \
  entries.name =                                                                                             \
      reinterpret_cast<decltype(entries.name)>(reinterpret_cast<void (*)()>(GetProcAddress(module, #name))); \
  if (entries.name == nullptr) {                                                                             \
    std::fprintf(stderr, "%ls lacks %s\n", library, #name);                                                  \
    return 1;                                                                                                \
  }
  TSK_ENTRY_POINTS(BENCH_RESOLVE)
#undef BENCH_RESOLVE
  static char buffer[513];
  // Warm-up: the first call loads what the library loads then.
  for (int i = 0; i < batch; ++i) Round(entries, buffer);
  std::vector<double> perCall;
  // Whole batches only: 4100 rounds in batches of 200 make 20 batches, and the last 100 are not
  // run.
  for (int done = 0; done + batch <= rounds; done += batch) {
    const double start = Seconds();
    for (int i = 0; i < batch; ++i) Round(entries, buffer);
    // A batch of 200 rounds is 1000 calls; if it takes 0.05 s, the result is 0.05 * 1e6 / 1000 =
    // 50 microseconds.
    perCall.push_back((Seconds() - start) * 1e6 / (batch * kCallsPerRound));
  }
  std::sort(perCall.begin(), perCall.end());
  std::printf("calls %d us_per_call %.2f min %.2f max %.2f\n",
              static_cast<int>(perCall.size()) * batch * kCallsPerRound, perCall[perCall.size() / 2], perCall.front(),
              perCall.back());
  return 0;
}
