// The designed station window: its controls, in pixels at 96 DPI, and their ids in
// creation and tab order. The status line comes first and is large: it is read from an
// arm's length.
#pragma once

#include "app/resources/resource_ids.h"
#include "vcl/core/design.h"
#include "vcl/win32/label.h"

inline constexpr FormDesign kStationFormDesign{
    .className = L"TStationForm",
    .caption = L"Init TESSIK Station",
    .bounds = {200, 120, 680, 520},
    .fontName = L"MS Sans Serif",
    .fontHeight = -11,
    .icon = kIconResource,
};

inline constexpr int kWorkListId = 101;
inline constexpr int kRecordId = 102;
inline constexpr int kStatusId = 103;
inline constexpr int kDetailId = 104;
inline constexpr int kCountsId = 105;
inline constexpr int kProgressId = 106;
inline constexpr int kDonglesId = 107;
inline constexpr int kOpenId = 108;
inline constexpr int kStartId = 109;
inline constexpr int kStopId = 110;
inline constexpr int kSoundId = 111;

inline constexpr LabelDesign kWorkListDesign{{10, 8, 652, 16}, 0};
inline constexpr LabelDesign kRecordDesign{{10, 26, 652, 16}, 0};
inline constexpr LabelDesign kStatusDesign{{10, 48, 652, 90}, -24, true, true};
inline constexpr LabelDesign kDetailDesign{{10, 142, 652, 42}, 0};
inline constexpr LabelDesign kCountsDesign{{10, 188, 652, 16}, 0};
inline constexpr Bounds kProgressBounds{10, 208, 652, 16};
inline constexpr ListBoxDesign kDonglesDesign{{10, 232, 652, 210}, 13};
inline constexpr ButtonDesign kOpenDesign{L"&Open...", {10, 452, 85, 25}};
inline constexpr ButtonDesign kStartDesign{L"S&tart", {105, 452, 85, 25}};
inline constexpr ButtonDesign kStopDesign{L"&Stop", {200, 452, 85, 25}};
inline constexpr ButtonDesign kSoundDesign{L"S&ound on each outcome", {300, 456, 200, 17}};
