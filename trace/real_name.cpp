#include "real_name.h"

namespace tessik::trace {

namespace {

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

RealName ResolveRealName(std::wstring_view value, std::wstring_view folder) {
  std::wstring path(value);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  // A zero cannot come from the environment; it would cut the path short.
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return {};
  if (path.starts_with(L"\\\\") || (path.size() > 3 && IsLetter(path[0]) && path[1] == L':' && path[2] == L'\\')) {
    return {RealName::Kind::Full, path};
  }
  // "." and ".." name folders, not files; anything with a separator or a drive is relative.
  if (path == L"." || path == L".." || path.find_first_of(L"\\:") != std::wstring::npos) return {};
  return {RealName::Kind::Bare, std::wstring(folder) + path};
}

}  // namespace tessik::trace
