// The throw helpers that libstdc++'s containers call (a size beyond max_size, an index
// out of range), without the standard exception classes behind them: std::length_error
// and its kin carry a copy-on-write std::string, and that string's instantiations and
// what they pull in are some 80 KB. Each helper throws an exception whose what() is
// libstdc++'s own message, which is what the error box shows.
#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>

#if defined(__GLIBCXX__)
namespace {

class LibraryError : public std::exception {
 public:
  // libstdc++'s messages are literals; %s, %zu and %% are the only conversions it uses.
  LibraryError(const char* format, va_list arguments) noexcept {
    std::size_t at = 0;
    auto put = [&](char c) {
      if (at + 1 < sizeof text_) text_[at++] = c;
    };
    for (const char* p = format; *p != '\0'; ++p) {
      if (p[0] == '%' && p[1] == 's') {
        for (const char* s = va_arg(arguments, const char*); *s != '\0'; ++s) put(*s);
        ++p;
      } else if (p[0] == '%' && p[1] == 'z' && p[2] == 'u') {
        char digits[24];
        int count = 0;
        for (std::size_t n = va_arg(arguments, std::size_t); count == 0 || n != 0; n /= 10) {
          digits[count++] = static_cast<char>('0' + n % 10);
        }
        while (count > 0) put(digits[--count]);
        p += 2;
      } else if (p[0] == '%' && p[1] == '%') {
        put('%');
        ++p;
      } else {
        put(*p);
      }
    }
    text_[at] = '\0';
  }

  const char* what() const noexcept override { return text_; }

 private:
  char text_[256];
};

[[noreturn]] void ThrowLibraryError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  LibraryError error(format, arguments);
  va_end(arguments);
  throw error;
}

}  // namespace

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char* message) { ThrowLibraryError("%s", message); }
void __throw_logic_error(const char* message) { ThrowLibraryError("%s", message); }

void __throw_out_of_range_fmt(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  LibraryError error(format, arguments);
  va_end(arguments);
  throw error;
}

}  // namespace std
#endif
