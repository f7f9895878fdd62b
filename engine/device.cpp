// The game's state and the device components it reaches by name.
#include <cstdlib>
#include <iterator>

#include "game.h"

namespace chompo {

// The timer handlers take no arguments, so they share the game through these two objects: G holds
// its state, Form1 the pointers to the device.
GameState G;
Components Form1;

namespace {

// The pointer to member says which field of Form1 receives the timer, so one loop can create them
// all and one index can find them again.
struct TimerSlot {
  Timer* Components::*slot;
  const char* name;
  int interval;
  Timer::Handler handler;
};

// The fourteen timers, all disabled at start.
constexpr TimerSlot kTimers[] = {
    {&Components::TimerOmino, "TimerOmino", kPassoOmino, TimerOminoTimer},
    {&Components::Timer_MusicaInizio, "Timer_MusicaInizio", 1 /* set when armed */, Timer_MusicaInizioTimer},
    {&Components::Timer_MostraLivello, "Timer_MostraLivello", kMostraLivello, Timer_MostraLivelloTimer},
    {&Components::Timer_MostraVite, "Timer_MostraVite", kMostraVite, Timer_MostraViteTimer},
    {&Components::TimerProcGood, "TimerProcGood", kPassoGood, TimerProcGoodTimer},
    {&Components::TimerMela, "TimerMela", kDurataMela, TimerMelaTimer},
    {&Components::TimerFantasmi, "TimerFantasmi", kPassoFantasmi, TimerFantasmiTimer},
    {&Components::TimerPillola, "TimerPillola", kBattitoPillola, TimerPillolaTimer},
    {&Components::TimerLibera, "TimerLibera", kPassoLibera, TimerLiberaTimer},
    {&Components::TimerLibera2, "TimerLibera2", kAttesaPorta, TimerLibera2Timer},
    {&Components::TimerMangiato, "TimerMangiato", kPausaBonus, TimerMangiatoTimer},
    {&Components::Timer_MusicaSpeciale, "Timer_MusicaSpeciale", kPausaBonus, Timer_MusicaSpecialeTimer},
    {&Components::Timer_MusicaErrore, "Timer_MusicaErrore", kPausaErrore, Timer_MusicaErroreTimer},
    {&Components::TimerOrologio, "TimerOrologio", kPassoOrologio, Puls_TimeClick},
};
// A new timer needs both a row above and a higher kNumeroTimer, or the build stops here.
static_assert(std::size(kTimers) == kNumeroTimer);

struct ElementSlot {
  Element* Components::*slot;
  const char* name;
};

// Only elements with a field of their own in Components belong here; the numbered segments are
// looked up by FormCreate.
constexpr ElementSlot kElements[] = {
    {&Components::Im_Mela, "Im_Mela"},         {&Components::Im_Over, "Im_Over"},
    {&Components::Im_PM, "Im_PM"},             {&Components::Im_NumA, "Im_NumA"},
    {&Components::Im_NumD, "Im_NumD"},         {&Components::Im_NumO, "Im_NumO"},
    {&Components::Im_NumP, "Im_NumP"},         {&Components::Im_NumVite1, "Im_NumVite1"},
    {&Components::Im_NumVite2, "Im_NumVite2"}, {&Components::Im_NumVite3, "Im_NumVite3"},
    {&Components::Puls_Ama, "Puls_Ama"},       {&Components::Puls_Pro, "Puls_Pro"},
    {&Components::Puls_Time, "Puls_Time"},     {&Components::Puls_Up, "Puls_Up"},
    {&Components::Puls_Down, "Puls_Down"},     {&Components::Puls_Left, "Puls_Left"},
    {&Components::Puls_Right, "Puls_Right"},
};

}  // namespace

// The index counts rows of kTimers from 0 and must stay below kNumeroTimer, as it is not checked.
// Reordering the rows changes which timer a number means.
Timer* Timer_Dispositivo(int i) { return Form1.*kTimers[i].slot; }

// Fills Form1 only and leaves G alone; FormCreate comes afterwards. The face, host and store are
// kept as pointers, so they must outlive the game's use of Form1, as must the timers and channels
// created here.
void Assemble_Device(DisplayList& face, TimerBackend& timers, SoundBackend& sound, Host& host, SettingsStore& store) {
  // Starting from an empty set means a second call keeps no pointer from an earlier device.
  Form1 = Components{};
  Form1.Face = &face;
  for (const auto& e : kElements) {
    Form1.*e.slot = face.Find(e.name);
    if (!(Form1.*e.slot)) std::abort();  // the face and the game disagree: a build fault, not a user's
  }
  for (const auto& t : kTimers) Form1.*t.slot = timers.CreateTimer(t.name, t.interval, t.handler);
  // CaptionedSound compares these channel names with its cue table as text, so a name changed only
  // here would lose its captions without any error. Clips are set later, in FormCreate.
  Form1.MPlayer_Beep = sound.CreateChannel("MPlayer_Beep");
  Form1.MPlayer_Point = sound.CreateChannel("MPlayer_Point");
  Form1.MPlayer_Bonus = sound.CreateChannel("MPlayer_Bonus");
  Form1.MPlayer_Musiche = sound.CreateChannel("MPlayer_Musiche");
  Form1.Sys = &host;
  Form1.Settings = &store;
}

}  // namespace chompo
