// std::terminate's last words without the demangler: libstdc++'s default handler
// names the exception's type through it, which links in some 50 KB. This one
// prints the same what() line and aborts the same way.
#include <cstdio>
#include <cstdlib>
#include <exception>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static bool terminating = false;
  if (terminating) {
    std::fputs("terminate called recursively\n", stderr);
    std::abort();
  }
  terminating = true;
  if (const std::exception_ptr current = std::current_exception()) {
    std::fputs("terminate called after throwing an exception\n", stderr);
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      // fputs, not fprintf: MinGW's printf engine alone is some 40 KB.
      std::fputs("  what():  ", stderr);
      std::fputs(error.what(), stderr);
      std::fputs("\n", stderr);
    } catch (...) {
    }
  } else {
    std::fputs("terminate called without an active exception\n", stderr);
  }
  std::abort();
}

}  // namespace __gnu_cxx
#endif
