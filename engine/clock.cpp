// The clock: the time of day in 12-hour form while no game runs, refreshed every second.
#include "game.h"

namespace chompo {

namespace {
void Cifra(int position, int digit) { G.NumPos[position]->SetPictureFrom(*G.Num[digit]); }
}  // namespace

void Puls_TimeClick() {
  if (G.InGioco) return;
  const TimeOfDay now = Form1.Sys->Now();
  int hour = now.hour;
  if (hour > 12) {
    hour -= 12;
    Form1.Im_PM->SetVisible(true);
  } else {
    Form1.Im_PM->SetVisible(false);
  }
  if (hour < 10) {
    G.NumPos[1]->ClearPicture();
    Cifra(2, hour);
  } else {
    Cifra(1, 1);
    Cifra(2, hour - 10);
  }
  Cifra(4, now.minute / 10);
  Cifra(5, now.minute % 10);
  Cifra(7, now.second / 10);
  Cifra(8, now.second % 10);
  G.NumPos[3]->SetPictureFrom(*Form1.Im_NumVite1);
  G.NumPos[6]->ClearPicture();
  Form1.TimerOrologio->SetEnabled(true);
}

}  // namespace chompo
