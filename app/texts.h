// The tool's fixed texts and defaults.
#pragma once

inline constexpr const wchar_t* kPromptCaption = L"Input";
inline constexpr const wchar_t* kUidPrompt = L"please input uid : ";
inline constexpr const wchar_t* kBlockPrompt = L"Please input write block index(0-4)";
inline constexpr const wchar_t* kDataPrompt = L"Please input write data :";

// The identity the prompt offers first; also the UID of the simulator's first dongle.
inline constexpr const wchar_t* kDefaultUid = L"-1163005939";
inline constexpr const wchar_t* kInitialBlock = L"0";
inline constexpr const wchar_t* kSampleText = L"Hello! Please write to support@example.com for technical help.";

inline constexpr const wchar_t* kFoundLine = L"Find: %x tessik;";
inline constexpr const wchar_t* kNoneFoundLine = L"ERROR: Not found any tessik";
inline constexpr const wchar_t* kLibraryErrorLine = L"ERROR: %x; Please refer to Developer Guide for error descriptions.";
inline constexpr const wchar_t* kWriteOkLine = L"Write OK";
inline constexpr const wchar_t* kDataReadLabel = L"Data read from the dongle: ";
