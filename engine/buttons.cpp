// The blue buttons' pressed look: hiding the resting picture shows the photograph's lighter button below.
#include "game.h"

namespace chompo {

void Puls_AmaMouseDown(bool left_button) {
  if (left_button) Form1.Puls_Ama->SetVisible(false);
}

void Puls_AmaMouseUp() { Form1.Puls_Ama->SetVisible(true); }

void Puls_ProMouseDown(bool left_button) {
  if (left_button) Form1.Puls_Pro->SetVisible(false);
}

void Puls_ProMouseUp() { Form1.Puls_Pro->SetVisible(true); }

void Puls_TimeMouseDown(bool left_button) {
  if (!left_button) return;
  Form1.Im_Over->SetVisible(false);  // the game-over sign goes out at the press, before the click
  Form1.Puls_Time->SetVisible(false);
}

void Puls_TimeMouseUp() { Form1.Puls_Time->SetVisible(true); }

}  // namespace chompo
