// The modal input prompt: one question, one edit box, OK and Cancel.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The edited text on OK (possibly empty); nothing on Cancel or when the dialog
// is closed. The edit box starts with initialText all selected and takes at most
// maxLength characters. The dialog is owned by the main form and centred on the work area
// of its monitor, also after growing for a long prompt.
std::optional<std::wstring> InputQuery(std::wstring_view caption, std::wstring_view prompt,
                                       std::wstring_view initialText, std::size_t maxLength);
