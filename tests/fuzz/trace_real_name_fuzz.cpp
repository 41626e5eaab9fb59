// Coverage-guided fuzzing of the tracing library's reading of TESSIK_TRACE_REAL: no
// crash, no undefined behaviour, the same answer whichever slash a path is written
// with, and agreement with a reference written from the readme's rule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "real_name.h"
#include "tests/trace/real_name_cases.h"

namespace {

using tessik::trace::RealName;

std::wstring Swapped(std::wstring text, wchar_t from, wchar_t to) {
  for (wchar_t& c : text) {
    if (c == from) c = to;
  }
  return text;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A full path starts at a server's share or at a drive letter's root; a bare name has
// no separator, no drive and is not a folder's "." or ".."; the rest is refused.
RealName::Kind ReferenceKind(const std::wstring& value) {
  if (value.empty() || value.find(L'\0') != std::wstring::npos) return RealName::Kind::Refused;
  if (value.size() >= 2 && IsSeparator(value[0]) && IsSeparator(value[1])) return RealName::Kind::Full;
  const bool letter = (value[0] >= L'a' && value[0] <= L'z') || (value[0] >= L'A' && value[0] <= L'Z');
  if (value.size() >= 4 && letter && value[1] == L':' && IsSeparator(value[2])) return RealName::Kind::Full;
  if (value == L"." || value == L"..") return RealName::Kind::Refused;
  for (const wchar_t c : value) {
    if (IsSeparator(c) || c == L':') return RealName::Kind::Refused;
  }
  return RealName::Kind::Bare;
}

bool Same(const RealName& a, const RealName& b) { return a.kind == b.kind && a.path == b.path; }

}  // namespace

// The input as UTF-16 code units, little-endian, as the environment holds the value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring value;
  for (std::size_t i = 0; i + 1 < size && value.size() < 1100; i += 2) {
    value += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  }
  const std::wstring& folder = tessik::trace::testing::kFolder;
  const RealName real = tessik::trace::ResolveRealName(value, folder);
  if (real.kind != ReferenceKind(value)) std::abort();
  if (!Same(real, tessik::trace::ResolveRealName(Swapped(value, L'/', L'\\'), folder)) ||
      !Same(real, tessik::trace::ResolveRealName(Swapped(value, L'\\', L'/'), folder))) {
    std::abort();
  }
  const std::wstring backslashed = Swapped(value, L'/', L'\\');
  switch (real.kind) {
    case RealName::Kind::Bare:
      if (real.path != folder + value) std::abort();
      break;
    case RealName::Kind::Full:
      if (real.path != backslashed) std::abort();
      break;
    case RealName::Kind::Refused:
      if (!real.path.empty()) std::abort();
      break;
  }
  return 0;
}
