// Coverage-guided fuzzing of tessik's command line: no crash, no undefined behaviour;
// the words give arguments or a reason, never both; --json is seen wherever it stands;
// a command parsed is one of the words; and what the checks pass holds a writable text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_file.h"
#include "batch/row_checks.h"
#include "batch/utf8.h"
#include "console/command_line.h"
#include "console/operations.h"
#include "console/tessik_commands.h"
#include "runtime/ansi_text.h"

namespace {

// Each word is the UTF-8 between zero bytes; bytes that are not UTF-8 stand for themselves.
std::vector<std::wstring> WordsOf(std::string_view bytes) {
  std::vector<std::wstring> words;
  while (words.size() < 16) {
    const std::size_t end = bytes.find('\0');
    const std::string_view word = bytes.substr(0, end);
    if (const auto text = FromUtf8(word)) {
      words.push_back(*text);
    } else {
      words.emplace_back(word.begin(), word.end());
    }
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return words;
}

bool Contains(const std::vector<std::wstring>& words, std::wstring_view word) {
  for (const std::wstring& w : words) {
    if (w == word) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::wstring> words = WordsOf(std::string_view(reinterpret_cast<const char*>(data), size));
  const ParsedArguments parsed = ParseArguments(words);
  if (parsed.arguments.has_value() == !parsed.error.empty()) std::abort();
  if (parsed.json != Contains(words, L"--json")) std::abort();
  if (!parsed.arguments) return 0;
  const Arguments& arguments = *parsed.arguments;
  if (arguments.command == nullptr) return 0;
  if (!Contains(words, arguments.command->word)) std::abort();
  if (arguments.json && !Contains(words, L"--json")) std::abort();
  if (arguments.command->readsFile) return 0;
  const std::vector<std::wstring> problems = UsageProblems(arguments, {}, kLatin1CodePage);
  if (problems.empty() && !arguments.textFromInput && !TextProblem(arguments.text).empty()) std::abort();
  return 0;
}
