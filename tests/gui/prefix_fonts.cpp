// Fails unless the Wine prefix it runs in draws with Wine's own fonts: Marlett for the
// caption buttons (without it they show as letters) and Tahoma, regular and bold, for
// the message boxes. Each font is asked for by name and the font given is checked by
// its full name, since a missing face silently falls back to another.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Face {
  const wchar_t* name;
  int weight;
  const wchar_t* style;  // of the font file: a bold made up from the regular one is "Regular"
};

const Face kFaces[] = {
    {L"Marlett", FW_NORMAL, L"Regular"},
    {L"Tahoma", FW_NORMAL, L"Regular"},
    {L"Tahoma", FW_BOLD, L"Bold"},
};

// "Family Style" of the font the system gives for name and weight, or "" when it gives none.
std::wstring FontGiven(HDC dc, const Face& face) {
  HFONT font = CreateFontW(-13, 0, 0, 0, face.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.name);
  if (!font) return L"";
  HGDIOBJ old = SelectObject(dc, font);
  std::wstring given;
  if (UINT size = GetOutlineTextMetricsW(dc, 0, nullptr)) {
    std::vector<char> buffer(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    // The names are offsets from the start of the buffer.
    auto text = [&](PSTR offset) { return reinterpret_cast<const wchar_t*>(buffer.data() + (UINT_PTR)offset); };
    if (GetOutlineTextMetricsW(dc, size, metrics))
      given = std::wstring(text(metrics->otmpFamilyName)) + L" " + text(metrics->otmpStyleName);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  return given;
}

}  // namespace

int main() {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    std::fprintf(stderr, "no device context (error %lu)\n", GetLastError());
    return 1;
  }
  int missing = 0;
  for (const Face& face : kFaces) {
    const std::wstring wanted = std::wstring(face.name) + L" " + face.style;
    const std::wstring given = FontGiven(dc, face);
    const bool found = given == wanted;
    std::fprintf(found ? stdout : stderr, "%ls: %ls%ls\n", wanted.c_str(), found ? L"" : L"missing, drawn with ",
                 found           ? L"there"
                 : given.empty() ? L"no font"
                                 : given.c_str());
    missing += !found;
  }
  DeleteDC(dc);
  return missing == 0 ? 0 : 1;
}
