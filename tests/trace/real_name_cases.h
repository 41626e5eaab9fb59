// What TESSIK_TRACE_REAL may say and which file that names: the native test's table,
// and the seeds of the fuzz target's corpus.
#pragma once

#include <string>

#include "real_name.h"

namespace tessik::trace::testing {

// The tracing library's folder in every case.
inline const std::wstring kFolder = L"C:\\Program Files\\Tool\\plugin\\";

struct RealNameCase {
  const wchar_t* value;
  RealName::Kind kind;
  const wchar_t* path;  // empty when refused
};

inline const RealNameCase kRealNameCases[] = {
    {L"Tessik.real.dll", RealName::Kind::Bare, L"C:\\Program Files\\Tool\\plugin\\Tessik.real.dll"},
    {L"other name.dll", RealName::Kind::Bare, L"C:\\Program Files\\Tool\\plugin\\other name.dll"},
    {L"C:\\Maker\\Tessik.dll", RealName::Kind::Full, L"C:\\Maker\\Tessik.dll"},
    {L"c:/Maker/Tessik.dll", RealName::Kind::Full, L"c:\\Maker\\Tessik.dll"},
    {L"\\\\server\\share\\Tessik.dll", RealName::Kind::Full, L"\\\\server\\share\\Tessik.dll"},
    {L"//server/share/Tessik.dll", RealName::Kind::Full, L"\\\\server\\share\\Tessik.dll"},
    {L"\\\\?\\C:\\Maker\\Tessik.dll", RealName::Kind::Full, L"\\\\?\\C:\\Maker\\Tessik.dll"},
    // Relative to the working directory, however written.
    {L"..\\Tessik.real.dll", RealName::Kind::Refused, L""},
    {L"../Tessik.real.dll", RealName::Kind::Refused, L""},
    {L"sub\\Tessik.real.dll", RealName::Kind::Refused, L""},
    {L"sub/Tessik.real.dll", RealName::Kind::Refused, L""},
    {L".\\Tessik.real.dll", RealName::Kind::Refused, L""},
    {L"./Tessik.real.dll", RealName::Kind::Refused, L""},
    // The current drive's root, and a drive's current folder.
    {L"\\Tessik.real.dll", RealName::Kind::Refused, L""},
    {L"/Tessik.real.dll", RealName::Kind::Refused, L""},
    {L"C:Tessik.real.dll", RealName::Kind::Refused, L""},
    {L"C:", RealName::Kind::Refused, L""},
    {L"C:\\", RealName::Kind::Refused, L""},
    {L"1:\\Tessik.dll", RealName::Kind::Refused, L""},
    // Folders, not files.
    {L".", RealName::Kind::Refused, L""},
    {L"..", RealName::Kind::Refused, L""},
    {L"", RealName::Kind::Refused, L""},
};

}  // namespace tessik::trace::testing
