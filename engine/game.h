// The game: its state, the device components it reaches by name, and every procedure of its rules.
//
// The rules are plain procedures over one module-level record of state, `G`, and the components of the device
// window, `Form1`. Both are plain records: a test builds a fresh device and a fresh `G` and runs
// `FormCreate`.
#pragma once

#include <cstdint>

#include "facade.h"
#include "notices.h"
#include "rules.h"

namespace chompo {

// Board geometry: rows 1..5, columns 1..8, directions 1 up, 2 down, 3 left, 4 right.
inline constexpr int kRows = 5;
inline constexpr int kColumns = 8;
enum Direction { kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

// Virtual-key codes the game reacts to.
enum Key { kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40 };

// The names the best scores are stored under. Files written by older versions spell them "HiscoreA" and
// "HiscoreP": the store matches names without regard to case, so those are read too.
inline constexpr const char* kChiaveRecordA = "HiScoreA";
inline constexpr const char* kChiaveRecordP = "HiScoreP";

// Where the sound clips are, relative to the working directory.
inline constexpr const char* kBeepClip = "SOUND/BEEP.WAV";
inline constexpr const char* kBonusClip = "SOUND/BONUS.WAV";
inline constexpr const char* kPointClip = "SOUND/POINT.WAV";
inline constexpr const char* kStartClip = "SOUND/START.WAV";
inline constexpr const char* kErroreClip = "SOUND/ERRORE.WAV";

inline constexpr const char* kSoundFolderError =
    "Sound folder is not properly installed. Read instructions then reinstall.";

// What the read-out stands for now: the game says it as it writes each layout, so whoever reads the device
// aloud needs no guess from its timers.
enum class Schermata : std::uint8_t {
  Accensione,   // the 0 the device starts with
  Inizio,       // game start: the mode letter and the mode's high score
  Livello,      // the level intro
  Stato,        // the status screen: the mode letter, the lives and the score
  Gioco,        // play: the mode letter, the spare lives and the score
  Bonus,        // the pause after the apple or an eaten ghost: the bonus value
  VitaPersa,    // a life lost: the read-out as play left it, until the next intro or game over
  FineLivello,  // a cleared board: the read-out as play left it, until the intro or the GOOD sequence
  Good,         // the GOOD word, its pauses, its count and its total
  Over,         // game over: whatever the read-out showed last
  Orologio,     // the time of day
};

struct Fantasma {
  int X = 0;  // column 1..8
  int Y = 0;  // row 1..5
  bool Attivo = false;
};

// Everything the game remembers. Value-initialised, so every field starts 0 / false / none unless noted.
struct GameState {
  // Board tables, indexed [row][column] over 0..5 x 0..8 (row 0 and column 0 unused); none where no cell is.
  bool Labirinto[kRows + 1][kColumns + 1][5] = {};  // [row][column][direction 1..4]
  Element* Omino[kRows + 1][kColumns + 1] = {};
  Element* Gh[kRows + 1][kColumns + 1] = {};
  Element* Punti5[kRows + 1][kColumns + 1] = {};
  Element* Punti10[kRows + 1][kColumns + 1] = {};
  Element* Stelle[kRows + 1][kColumns + 1] = {};
  Element* Num[10] = {};
  Element* NumPos[kCifreLettura + 1] = {};  // 1..8
  Element* GhHome[kPostiGabbia + 1] = {};   // 1..3; entry 0 none

  Fantasma Fantasmi[kFantasmiProfessionista + 1] = {};  // 1..3
  int Gabbia[kPostiGabbia + 1] = {};                    // slots 1..3: ghost number or 0

  bool InGioco = false;
  int NumFantasmi = 0;
  bool PuoMuovere = false;
  int Score = 0;
  int HiscoreA = 0;
  int HiscoreP = 0;
  int Vite = 0;
  bool Rigenera = false;
  int ProssimaVita = 0;
  int PuntiRimasti = 0;
  int ContaMela = 0;
  int ValoreMela = 0;
  int BonusFantasma = 0;
  int ContaGood = 0;
  int BonusGood = 0;
  bool MostraGood = false;
  int Pillola = 0;
  int Livello = 0;
  int OminoX = 0;
  int OminoY = 0;
  int UltimoFantasma = 0;
  SettingsStore* Registro = nullptr;

  // The ghost released onto cell 33 that waits to become active, or 0. Kept apart from UltimoFantasma, which
  // the eaten ghost overwrites, so a wait cut short by a collision can start again when play resumes.
  int FantasmaInAttesa = 0;

  // Set by each handler that gives the read-out a new meaning; nothing in the game reads it.
  Schermata Lettura = Schermata::Accensione;
  // What the read-out shows that the rules keep nowhere else, for whoever says it in words: the last bonus
  // it was given and the time of day it was given. Nothing in the game reads them.
  int ShownBonus = 0;
  TimeOfDay ShownTime = {};
};

// The components of the device window that the game reaches by name.
struct Components {
  DisplayList* Face = nullptr;

  Element* Im_Mela = nullptr;
  Element* Im_Over = nullptr;
  Element* Im_PM = nullptr;
  Element* Im_NumA = nullptr;
  Element* Im_NumD = nullptr;
  Element* Im_NumO = nullptr;
  Element* Im_NumP = nullptr;
  Element* Im_NumVite1 = nullptr;
  Element* Im_NumVite2 = nullptr;
  Element* Im_NumVite3 = nullptr;
  Element* Puls_Ama = nullptr;
  Element* Puls_Pro = nullptr;
  Element* Puls_Time = nullptr;
  Element* Puls_Up = nullptr;
  Element* Puls_Down = nullptr;
  Element* Puls_Left = nullptr;
  Element* Puls_Right = nullptr;

  Timer* TimerOmino = nullptr;
  Timer* Timer_MusicaInizio = nullptr;
  Timer* Timer_MostraLivello = nullptr;
  Timer* Timer_MostraVite = nullptr;
  Timer* TimerProcGood = nullptr;
  Timer* TimerMela = nullptr;
  Timer* TimerFantasmi = nullptr;
  Timer* TimerPillola = nullptr;
  Timer* TimerLibera = nullptr;
  Timer* TimerLibera2 = nullptr;
  Timer* TimerMangiato = nullptr;
  Timer* Timer_MusicaSpeciale = nullptr;
  Timer* Timer_MusicaErrore = nullptr;
  Timer* TimerOrologio = nullptr;

  SoundChannel* MPlayer_Beep = nullptr;
  SoundChannel* MPlayer_Point = nullptr;
  SoundChannel* MPlayer_Bonus = nullptr;
  SoundChannel* MPlayer_Musiche = nullptr;

  Host* Sys = nullptr;
  SettingsStore* Settings = nullptr;  // what Registro is opened on
  Notices* Tell = &NoNotices();  // told each new screen and each cue
};

extern GameState G;
extern Components Form1;

// Puts the device together: finds the named elements of the face, creates the fourteen timers (disabled, with
// their intervals and handlers) and the four sound channels, and tells notices what the game shows and
// sounds. Run once, before FormCreate.
void Assemble_Device(DisplayList& face, TimerBackend& timers, SoundBackend& sound, Host& host,
                     SettingsStore& store, Notices& notices = NoNotices());

// The read-out stands for screen from now: kept in G.Lettura and told.
void ShowScreen(Schermata screen);
// Plays the channel's clip and tells its cue, whether or not the clip could sound.
void PlayCue(SoundChannel& channel, Cue cue);

// The device's timers in the order they are created, 0 to kNumeroTimer - 1; for whoever must walk them all.
inline constexpr int kNumeroTimer = 14;
Timer* DeviceTimer(int i);

// --- Board and game state ---
void FormCreate();
void Prepara_Labirinto();

// --- What the game's state and timers stand for ---
inline bool Professionale() { return G.NumFantasmi == kFantasmiProfessionista; }
inline bool Omino_Su33() { return G.OminoY == kPortaY && G.OminoX == kPortaX; }
// The catch that costs a life has happened and its music plays: nothing of play may start meanwhile.
inline bool Vita_InPerdita() { return Form1.Timer_MusicaErrore->Enabled(); }
// An eaten ghost still shows where it was caught and goes back to the cage at the end of the pause.
inline bool Ritorno_InSospeso() { return Form1.TimerMangiato->Enabled(); }

// --- The man ---
void FormKeyDown(int Key);
void FormKeyUp(int Key);
void TimerOminoTimer();
void TimerMelaTimer();
void Calcola_ValoreMela();

// --- Ghosts ---
void TimerFantasmiTimer();
void Mostra_Fantasma(int n);
// Every ghost's segment goes dark (a ghost that never left the cage has none).
void Nascondi_Fantasmi();

// --- Cage and power ---
// Every ghost of the mode back in its slot, the cage lit to match.
void Riempi_Gabbia();
bool Ingabbia(int n);
// An eaten ghost goes back into the cage and its segment where it was caught goes dark.
void Riporta_InGabbia(int n);
void TimerLiberaTimer();
void TimerLibera2Timer();
void TimerMangiatoTimer();
void TimerPillolaTimer();

// --- Collisions, bonus pause, life lost, game over ---
void Verifica_Collisione();
void Timer_MusicaSpecialeTimer();
void Timer_MusicaErroreTimer();
void Proc_Over();

// --- Game start and level sequence ---
void Puls_AmaClick();
void Puls_ProClick();
void Inizializza_Gioco();
void Timer_MusicaInizioTimer();
void Timer_MostraLivelloTimer();
void Timer_MostraViteTimer();
void TimerProcGoodTimer();
// The step gate's tick on a cleared board: the next level, the GOOD bonus, or the end at level 100.
void Livello_Completato();

// --- Score, lives and read-out ---
void Trasforma_Score(int value);
void Trasforma_ScoreSpeciale(int value);
void Aggiungi_Vita();
// The extra-life rule without its read-out: a life (up to the most) and the next threshold.
void Conta_VitaExtra();
// The score rule: add points, then take off a million when the score reaches one.
void Aggiungi_Punti(int points);
// One read-out position: a digit, blank, or the dash (one bar).
void Mostra_Cifra(int position, int digit);
void Mostra_Vuoto(int position);
void Mostra_Trattino(int position);
// Position 1: P in a professional game, A otherwise.
void Mostra_LetteraModo();
// Position 2: bars equal to Vite (status screen).
void Mostra_Vite();
// Position 2: one bar fewer than Vite (during play).
void Mostra_ViteDiRiserva();

// --- Clock ---
void Puls_TimeClick();

// --- The device window's own handlers that only touch elements ---
void Puls_AmaMouseDown(bool left_button);
void Puls_AmaMouseUp();
void Puls_ProMouseDown(bool left_button);
void Puls_ProMouseUp();
void Puls_TimeMouseDown(bool left_button);
void Puls_TimeMouseUp();

}  // namespace chompo
