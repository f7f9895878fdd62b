// How the settings stores spell an integer, the same for the real file and the one in memory.
#pragma once

#include <string_view>

namespace chompo {

// The integer that text spells as an optional sign and decimal digits, nothing else (no blanks, no other base),
// within int. False for anything else, *out untouched.
bool ParseStoredInteger(std::string_view text, int* out);

}  // namespace chompo
