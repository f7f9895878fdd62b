// Suspend and resume: the running game written as a small text of named fields, and put back from one.
//
// The text, one field a line, names and values separated by single spaces:
//   Chompo Simulator suspended game
//   version 1
//   InGioco 1                  the game's flags and numbers, each under its own name in G
//   Lettura 4                  what the read-out stands for: G.Lettura by its place in Schermata
//   Fantasmi1 3 3 1            a ghost's X, Y, Attivo
//   Gabbia 0 2 3               the three cage slots
//   TimerFantasmi 1 710 250    a timer's enabled state, interval and remaining time (ms); listed in the order
//                              their ticks fall, so that ties fire again in that order
//   NumPos1 Im_NumA            a read-out position's glyph, by the element it is copied from, or none
//   Lit Im_Omino58 Im_Gh33     every shown figure, item, cage segment, sign and lit arrow; the rest are hidden
//   MPlayer_Musiche SOUND/START.WAV    the clip the tune channel holds
//   check 1c291ca3             CRC-32 of every byte before this line, in hexadecimal
// High scores are not in it: the settings keep those, and a game played meanwhile may have raised them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace chompo {

// The longest suspended game read; a longer one is refused unread. What SuspendGame writes (about 1 KB)
// fits well within.
inline constexpr std::size_t kMaxSuspendedGame = 8192;
// The version this program writes and the only one it reads.
inline constexpr int kSuspendedGameVersion = 1;

// Writes the running game into out, which holds capacity bytes, and returns the length written. Returns 0 and
// writes nothing useful when no game runs or the text does not fit. The game goes on untouched.
std::size_t SuspendGame(char* out, std::size_t capacity);

// Puts a suspended game back on a device that is set up (FormCreate has run) and runs no game. A text is
// refused when it is damaged, of another version, or holds a game the rules cannot reach (timers that the
// read-out's phase does not run, a ghost both in the cage and on the board, ...). On refusal it returns
// false, leaves the game and the device exactly as they were, and points why at a sentence saying why. No
// clip resumes mid-way: the tune channel gets back the clip it held, idle, and the next cue plays as it would
// have.
bool ResumeGame(const char* text, std::size_t length, const char** why);

// CRC-32 (the common one, of zip and PNG) of the bytes: the sum the text's last line carries.
std::uint32_t SuspendChecksum(const char* text, std::size_t length);

}  // namespace chompo
