// The containers' errors with the small throw helpers linked in: each is still a
// std::exception that names what went wrong as libstdc++ words it, numbers filled in.
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

int failed = 0;

void Expect(const char* what, const std::function<void()>& action, const std::string& message) {
  try {
    action();
    std::printf("FAILED: %s threw nothing\n", what);
    ++failed;
  } catch (const std::exception& error) {
    if (message == error.what()) {
      std::printf("ok: %s: %s\n", what, error.what());
    } else {
      std::printf("FAILED: %s: \"%s\", not \"%s\"\n", what, error.what(), message.c_str());
      ++failed;
    }
  }
}

}  // namespace

int main() {
  std::vector<int> three(3);
  std::wstring empty;
  Expect(
      "vector::at", [&] { (void)three.at(7); },
      "vector::_M_range_check: __n (which is 7) >= this->size() (which is 3)");
  Expect(
      "wstring::at", [&] { (void)empty.at(12345678); },
      "basic_string::at: __n (which is 12345678) >= this->size() (which is 0)");
  Expect(
      "vector::reserve", [&] { three.reserve(three.max_size() + 1); }, "vector::reserve");
  Expect(
      "wstring::reserve", [&] { empty.reserve(empty.max_size() + 1); }, "basic_string::_M_create");
  Expect(
      "wstring from null", [] { std::wstring text(static_cast<const wchar_t*>(nullptr)); },
      "basic_string: construction from null is not valid");
  return failed == 0 ? 0 : 1;
}
