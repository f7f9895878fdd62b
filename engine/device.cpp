// The game's state, the device components it reaches by name, and what it tells of what it shows and sounds.
#include <cstdlib>
#include <iterator>

#include "game.h"

namespace chompo {

// Assemble_Device leaves this record alone, so a fresh device does not bring a fresh game state
// with it.
GameState G;
Components Form1;

namespace {

// One row per timer: the pointer to member says which field of Form1 receives the timer, so a
// single loop can create and store them all.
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
// Only the count is checked here. The order of the rows matters too, since it is the numbering
// DeviceTimer hands out.
static_assert(std::size(kTimers) == kNumeroTimer);

struct ElementSlot {
  Element* Components::*slot;
  const char* name;
};

// An element field added to Components needs a row here, or it stays null after assembly.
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

// The four sound channels, each under its own name.
struct ChannelSlot {
  SoundChannel* Components::*slot;
  const char* name;
};
constexpr ChannelSlot kChannels[] = {
    {&Components::MPlayer_Beep, "MPlayer_Beep"},
    {&Components::MPlayer_Point, "MPlayer_Point"},
    {&Components::MPlayer_Bonus, "MPlayer_Bonus"},
    {&Components::MPlayer_Musiche, "MPlayer_Musiche"},
};

}  // namespace

// The index is not checked and must be 0 to 13: 0 gives TimerOmino, 13 TimerOrologio. Before
// Assemble_Device has run the result is null.
Timer* DeviceTimer(int i) { return Form1.*kTimers[i].slot; }

// Form1 keeps plain pointers to all six arguments, so they must outlive every later use of the
// device.
void Assemble_Device(DisplayList& face, TimerBackend& timers, SoundBackend& sound, Host& host, SettingsStore& store,
                     Notices& notices) {
  // Clears whatever an earlier assembly left, which also puts Tell back to the silent notices
  // until the last line sets it.
  Form1 = Components{};
  Form1.Face = &face;
  for (const auto& e : kElements) {
    Form1.*e.slot = face.Find(e.name);
    // The game's handlers use these pointers without a null test, so a missing name has to stop
    // here.
    if (!(Form1.*e.slot)) std::abort();  // the face and the game disagree: a build fault, not a user's
  }
  for (const auto& t : kTimers) Form1.*t.slot = timers.CreateTimer(t.name, t.interval, t.handler);
  for (const auto& c : kChannels) Form1.*c.slot = sound.CreateChannel(c.name);
  Form1.Sys = &host;
  Form1.Settings = &store;
  Form1.Tell = &notices;
}

// Repeats are not filtered: TimerProcGoodTimer reports Good on every tick. G.Lettura is set first,
// so a listener that reads it during the call finds the new value.
void ShowScreen(Schermata screen) {
  G.Lettura = screen;
  Form1.Tell->ScreenShown(screen);
}

// The caller pairs channel and cue; nothing here checks that they belong together.
void PlayCue(SoundChannel& channel, Cue cue) {
  channel.Play();  // a clip that cannot sound still stands for its cue
  Form1.Tell->CuePlayed(cue);
}

}  // namespace chompo
