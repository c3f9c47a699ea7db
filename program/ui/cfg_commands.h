// Command codes of the settings dialog: its keys (Shift × 256 + key code) and menu ids, and
// the menu marks they set.
#pragma once

#include <cstdint>

#include "program/core/binding/engine_binding.h"

namespace yov::cfg_cmd {

inline constexpr int32_t kEscape = 27;
inline constexpr int32_t kF5 = 116;
// A key is Shift × 256 plus the key code, with Shift as 1: Shift+F5 is 256 + 116 = 372.
inline constexpr int32_t kShiftF5 = 372;
// Ctrl counts as 2: Ctrl+L is 512 + 76 = 588, and Ctrl+Shift+Tab is 768 + 9 = 777.
inline constexpr int32_t kCtrlL = 588;
inline constexpr int32_t kCtrlW = 599;
inline constexpr int32_t kCtrlPageUp = 545;
inline constexpr int32_t kCtrlPageDown = 546;
inline constexpr int32_t kCtrlTab = 521;
inline constexpr int32_t kCtrlShiftTab = 777;
// Alt counts as 4: Alt+1 is 1024 + 49 = 1073, and Alt+4 is 1076.
inline constexpr int32_t kAlt1 = 1073;
inline constexpr int32_t kAlt4 = 1076;
// Menu ids start here; each First/Last pair names the two ends of a run of ids.
inline constexpr int32_t kStockList = 4096;
inline constexpr int32_t kTestWindow = 4100;
inline constexpr int32_t kClearCache = 4101;
inline constexpr int32_t kTestFullScreen = 4102;
inline constexpr int32_t kFirstCache = 4104;
inline constexpr int32_t kLastCache = 4107;
inline constexpr int32_t kExit = 4116;
inline constexpr int32_t kDefaultDirection = 4217;
inline constexpr int32_t kFirstColourTranslation = 4283;
inline constexpr int32_t kLastColourTranslation = 4286;
inline constexpr int32_t kHighPriority = 4298;
inline constexpr int32_t kMenuSelect = 4386;
inline constexpr int32_t kBackup = 4389;
inline constexpr int32_t kMusic = 4483;
inline constexpr int32_t kMenuLoopLeft = 4550;
inline constexpr int32_t kLanguage = 5264;

// lv::CheckMenu takes 1 or 0, so the bool is converted here.
inline void checkMenu(int32_t id, bool on) { lv::CheckMenu(id, on ? 1 : 0); }

}  // namespace yov::cfg_cmd
