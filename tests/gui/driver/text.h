// UTF-16/UTF-8 conversion and system error texts for test output.
#pragma once

#include <string>
#include <string_view>

namespace gui {

// For error messages and test output: UTF-16 to UTF-8 and back.
std::string Narrow(std::wstring_view text);
std::wstring Widen(std::string_view text);

// The message of GetLastError() (or of code), for exceptions.
std::string LastErrorMessage(const std::string& what);
std::string ErrorMessage(const std::string& what, unsigned long code);

}  // namespace gui
