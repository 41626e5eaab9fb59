// The tool's fixed texts and defaults.
#pragma once

#include "device/blocks.h"

inline constexpr const wchar_t* kPromptCaption = L"Input";

// One question of the input prompt, and the answer it offers first.
struct PromptText {
  const wchar_t* question;
  const wchar_t* initialText;
};
// The initial UID is also the UID of the simulator's first dongle.
inline constexpr PromptText kUidPrompt{L"please input uid : ", L"-1163005939"};
inline constexpr PromptText kBlockPrompt{L"Please input write block index(0-" TSK_TEXT(TSK_LAST_BLOCK) ")", L"0"};
inline constexpr PromptText kDataPrompt{L"Please input write data :",
                                        L"Hello! Please write to support@example.com for technical help."};

inline constexpr const wchar_t* kFoundLine = L"Find: %x tessik;";
inline constexpr const wchar_t* kNoneFoundLine = L"ERROR: Not found any tessik";
inline constexpr const wchar_t* kLibraryErrorLine =
    L"ERROR: %x; Please refer to Developer Guide for error descriptions.";
inline constexpr const wchar_t* kWriteOkLine = L"Write OK";
inline constexpr const wchar_t* kDataReadLabel = L"Data read from the dongle: ";
