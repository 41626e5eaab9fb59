// One JSON object per operation, for tools that parse tessik's output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// text as a JSON string, quotes included. Control characters and lone
// surrogates are escaped, so the UTF-8 output stays valid.
std::wstring JsonString(std::wstring_view text);

// Members in the order they are added: {"command":"read","uid":-1,...}
class JsonObject {
 public:
  JsonObject& Add(std::wstring_view key, std::wstring_view text);
  // Without it a literal would pick the bool overload.
  JsonObject& Add(std::wstring_view key, const wchar_t* text) { return Add(key, std::wstring_view(text)); }
  JsonObject& Add(std::wstring_view key, std::optional<std::int64_t> number);  // null when empty
  // Without it an integer would pick the bool overload, a standard conversion.
  JsonObject& Add(std::wstring_view key, std::int64_t number) { return Add(key, std::optional<std::int64_t>(number)); }
  JsonObject& Add(std::wstring_view key, bool value);
  std::wstring Text() const { return text_ + L'}'; }

 private:
  JsonObject& Key(std::wstring_view key);
  std::wstring text_ = L"{";
};
