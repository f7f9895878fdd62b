// The game's numbers, named once; what follows from others is derived here.
#pragma once

#include <iterator>

namespace chompo {

// --- The board's items: where they lie, what they score, and how much of the board they are ---
struct Oggetto {
  int points;
  int weight;  // counts toward clearing the board and toward the apple
};
inline constexpr Oggetto kPunto{5, 1};     // a dot
inline constexpr Oggetto kBarra{10, 2};    // a bar
inline constexpr Oggetto kStella{100, 1};  // a star: power as well

inline constexpr int kCellePunti[] = {22, 24, 26, 28, 42, 44, 46, 48, 53, 55};
inline constexpr int kCelleBarre[] = {11, 31, 37, 57};
inline constexpr int kCelleStelle[] = {51, 17};  // shown in this order

// A full board: the weight the man must take to clear it.
inline constexpr int kPesoTabellone = int(std::size(kCellePunti)) * kPunto.weight +
                                      int(std::size(kCelleBarre)) * kBarra.weight +
                                      int(std::size(kCelleStelle)) * kStella.weight;

// The apple shows each time this much weight has been taken.
inline constexpr int kPesoPerMela = 8;

// The apple's value by level: up to each level the value beside it, and past the last one the rest.
struct ValoreMela {
  int fino_al_livello;
  int valore;
};
inline constexpr ValoreMela kValoriMela[] = {{2, 200}, {4, 400}, {6, 600}, {8, 800}, {9, 1000}};
inline constexpr int kValoreMelaOltre = 2000;

// --- Cells with rules of their own (row, column) ---
inline constexpr int kPortaY = 3, kPortaX = 3;        // cell 33: the cage's door, where ghosts come out
inline constexpr int kMelaY = 3, kMelaX = 6;          // cell 36: no left passage; left there takes the apple
inline constexpr int kPartenzaY = 5, kPartenzaX = 8;  // cell 58: where the man starts
// Rows 2 and 4 join their ends: a step off one end comes in at the other.
inline constexpr bool Riga_Anello(int row) {
  return row == 2 || row == 4;
}

// --- Modes ---
inline constexpr int kFantasmiAmatore = 2;
inline constexpr int kFantasmiProfessionista = 3;
// The cage has a slot for every ghost of the larger mode.
inline constexpr int kPostiGabbia = kFantasmiProfessionista;

// --- The read-out: eight positions, numbered 1 to 8 from the left ---
inline constexpr int kCifreLettura = 8;

// --- Power: eight seconds of beats ---
inline constexpr int kBattitoPillola = 250;  // ms, TimerPillola's interval
inline constexpr int kBattitiPillola = 8000 / kBattitoPillola;
inline constexpr int kPrimoBonusFantasma = 200;  // doubles with each ghost eaten during one power

// --- Lives, score and levels ---
inline constexpr int kViteIniziali = 3;
inline constexpr int kViteMassime = 3;
inline constexpr int kPrimaVitaExtra = 5000;      // score for the first extra life
inline constexpr int kPuntiPerVitaExtra = 20000;  // and each one after it
inline constexpr int kGiroPunteggio = 1000000;    // the score starts over from 0 here
inline constexpr int kUltimoLivello = 100;        // reaching it ends the game
inline constexpr int kLivelliPerGood = 5;         // GOOD after every fifth level: on reaching 6, 11, 16, ...
inline constexpr int kPassoBonusGood = 200;       // the GOOD bonus starts at this and counts up by it
inline constexpr int kBonusGood = 1000;           // to this, the points given
inline constexpr int kLampiGood = 3;              // GOOD flashes three times first

// --- The music before play: longer before the first level of a game than before the next ---
inline constexpr int kAttesaInizioPartita = 3500;  // ms
inline constexpr int kAttesaInizioLivello = 1500;  // ms

// --- The beats of play and the length of each pause, in ms: the timers' intervals ---
inline constexpr int kPassoOmino = 600;       // TimerOmino: the man's step gate stays shut this long
inline constexpr int kPassoFantasmi = 710;    // TimerFantasmi: one ghost step
inline constexpr int kPassoLibera = 1420;     // TimerLibera: one ghost let out of the cage
inline constexpr int kAttesaPorta = 710;      // TimerLibera2: a released ghost waits on cell 33 this long
inline constexpr int kDurataMela = 9000;      // TimerMela: the apple stays out
inline constexpr int kPausaBonus = 1200;      // TimerMangiato, Timer_MusicaSpeciale: the pause after a bonus
inline constexpr int kPausaErrore = 2000;     // Timer_MusicaErrore: the pause after a lost life
inline constexpr int kMostraLivello = 2000;   // Timer_MostraLivello: the level intro
inline constexpr int kMostraVite = 2000;      // Timer_MostraVite: the status screen
inline constexpr int kPassoGood = 600;        // TimerProcGood: one step of the GOOD sequence
inline constexpr int kPassoOrologio = 1000;   // TimerOrologio: the clock's refresh

}  // namespace chompo
