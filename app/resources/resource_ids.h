// The ids of the programs' resources, shared by the resource scripts and the code.
#define TESSIK_ICON 1

#ifndef RC_INVOKED
#pragma once
inline constexpr int kIconResource = TESSIK_ICON;
#endif
