#include "console/command_row.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

Option CountOption(const wchar_t* name, const wchar_t* placeholder, std::wstring help, Count count) {
  std::wstring range = L"0 to " + std::to_wstring(count.most);
  if (count.byDefault) range += L", by default " + std::to_wstring(*count.byDefault);
  return {.name = name,
          .hasValue = true,
          .required = false,
          .placeholder = placeholder,
          .help = std::move(help),
          .range = std::move(range),
          .count = count};
}

const Option* OptionNamed(const std::vector<Option>& options, std::wstring_view name) {
  const auto found = std::find_if(options.begin(), options.end(), [&name](const Option& o) {
    return name == o.name || (o.shortName != nullptr && name == o.shortName);
  });
  return found == options.end() ? nullptr : &*found;
}

std::optional<std::int64_t> CountValue(const std::wstring& typed, const Count& count) {
  if (typed.empty() || typed.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const wchar_t c : typed) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  if (value > count.most) return std::nullopt;
  return value;
}

std::optional<std::int64_t> CountOf(const Arguments& arguments, std::wstring_view name) {
  const Option* const option = arguments.command ? OptionNamed(arguments.command->options, name) : nullptr;
  if (!option || !option->count) throw std::logic_error("the command has no such count");
  const auto typed = arguments.values.find(option->name);
  if (typed == arguments.values.end()) return option->count->byDefault;
  return CountValue(typed->second, *option->count);
}
