// The eight-position read-out, the score rule and extra lives.
#include "game.h"

namespace chompo {

namespace {
void Cifra(int position, int digit) { G.NumPos[position]->SetPictureFrom(*G.Num[digit % 10]); }
void Vuota(int position) { G.NumPos[position]->ClearPicture(); }
}  // namespace

void Trasforma_Score(int value) {
  // Only a high score edited outside the program can be out of range: below zero reads as nothing scored,
  // above six digits shows its first six.
  if (value < 0) value = 0;
  while (value > 999999) value /= 10;
  int divisor = 100000;
  for (int position = 3; position <= 8; ++position) {
    Cifra(position, value / divisor % 10);
    divisor /= 10;
  }
}

void Trasforma_ScoreSpeciale(int value) {
  for (int position = 1; position <= 4; ++position) Vuota(position);
  if (value < 1000) {
    Vuota(5);
    Cifra(6, value / 100);
    Cifra(7, 0);
    Cifra(8, 0);
  } else {
    Cifra(5, value / 1000);
    Cifra(6, 0);
    Cifra(7, 0);
    Cifra(8, 0);
  }
}

void Aggiungi_Punti(int points) {
  G.Score += points;
  if (G.Score >= 1000000) G.Score -= 1000000;
}

void Aggiungi_Vita() {
  if (G.Vite < 3) ++G.Vite;
  G.ProssimaVita += 20000;
  Mostra_ViteDiRiserva();
}

void Mostra_LetteraModo() { G.NumPos[1]->SetPictureFrom(G.NumFantasmi == 3 ? *Form1.Im_NumP : *Form1.Im_NumA); }

void Mostra_Vite() {
  switch (G.Vite) {
    case 1: G.NumPos[2]->SetPictureFrom(*Form1.Im_NumVite1); break;
    case 2: G.NumPos[2]->SetPictureFrom(*Form1.Im_NumVite2); break;
    case 3: G.NumPos[2]->SetPictureFrom(*Form1.Im_NumVite3); break;
    default: break;
  }
}

void Mostra_ViteDiRiserva() {
  switch (G.Vite) {
    case 1: Vuota(2); break;
    case 2: G.NumPos[2]->SetPictureFrom(*Form1.Im_NumVite1); break;
    case 3: G.NumPos[2]->SetPictureFrom(*Form1.Im_NumVite2); break;
    default: break;
  }
}

}  // namespace chompo
