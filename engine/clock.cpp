// The clock: the time of day in 12-hour form while no game runs, refreshed every second.
#include "game.h"

namespace chompo {

void Puls_TimeClick() {
  if (G.InGioco) return;
  ShowScreen(Schermata::Orologio);
  const TimeOfDay now = Form1.Sys->Now();
  G.ShownTime = now;
  int hour = now.hour;
  if (hour > 12) {
    hour -= 12;
    Form1.Im_PM->SetVisible(true);
  } else {
    Form1.Im_PM->SetVisible(false);
  }
  if (hour < 10) {
    Mostra_Vuoto(1);
    Mostra_Cifra(2, hour);
  } else {
    Mostra_Cifra(1, 1);
    Mostra_Cifra(2, hour - 10);
  }
  Mostra_Cifra(4, now.minute / 10);
  Mostra_Cifra(5, now.minute % 10);
  Mostra_Cifra(7, now.second / 10);
  Mostra_Cifra(8, now.second % 10);
  Mostra_Trattino(3);
  Mostra_Vuoto(6);
  Form1.TimerOrologio->SetEnabled(true);
}

}  // namespace chompo
