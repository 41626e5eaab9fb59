#pragma once

#include <string>
#include <string_view>

namespace gui {

// For error messages and test output: UTF-16 to UTF-8 and back.
std::string narrow(std::wstring_view text);
std::wstring widen(std::string_view text);

// The message of GetLastError() (or of code), for exceptions.
std::string last_error_message(const std::string& what);
std::string error_message(const std::string& what, unsigned long code);

} // namespace gui
