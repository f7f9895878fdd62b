// Blue buttons that only write down what reaches them, in order: "down(left)", "down(other)", "click", "up".
#pragma once

#include <string>
#include <vector>

#include "controls.h"

namespace chompo {

inline std::vector<std::string> g_button_calls;

inline void RecordButtonDown(bool left) { g_button_calls.push_back(left ? "down(left)" : "down(other)"); }
inline void RecordButtonUp() { g_button_calls.push_back("up"); }
inline void RecordButtonClick() { g_button_calls.push_back("click"); }

inline constexpr BlueButtonRow kRecordingButtons[kBlueButtonCount] = {
    {"Puls_Ama", "AMA", "", RecordButtonDown, RecordButtonUp, RecordButtonClick},
    {"Puls_Pro", "PRO", "", RecordButtonDown, RecordButtonUp, RecordButtonClick},
    {"Puls_Time", "TIME", "", RecordButtonDown, RecordButtonUp, RecordButtonClick},
};

}  // namespace chompo
