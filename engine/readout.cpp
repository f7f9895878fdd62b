// The eight-position read-out, the score rule and extra lives.
#include "game.h"

namespace chompo {

void Mostra_Cifra(int position, int digit) {
  G.NumPos[position]->SetPictureFrom(*G.Num[digit % 10]);
}
void Mostra_Vuoto(int position) {
  G.NumPos[position]->ClearPicture();
}
void Mostra_Trattino(int position) {
  G.NumPos[position]->SetPictureFrom(*Form1.Im_NumVite1);
}

void Trasforma_Score(int value) {
  // Only a high score edited outside the program can be out of range: below zero reads as nothing scored,
  // above six digits shows its first six.
  if (value < 0) value = 0;
  while (value > 999999) value /= 10;
  int divisor = 100000;
  for (int position = 3; position <= 8; ++position) {
    Mostra_Cifra(position, value / divisor % 10);
    divisor /= 10;
  }
}

void Trasforma_ScoreSpeciale(int value) {
  for (int position = 1; position <= 4; ++position) Mostra_Vuoto(position);
  if (value < 1000) {
    Mostra_Vuoto(5);
    Mostra_Cifra(6, value / 100);
    Mostra_Cifra(7, 0);
    Mostra_Cifra(8, 0);
  } else {
    Mostra_Cifra(5, value / 1000);
    Mostra_Cifra(6, 0);
    Mostra_Cifra(7, 0);
    Mostra_Cifra(8, 0);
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

void Mostra_LetteraModo() {
  G.NumPos[1]->SetPictureFrom(G.NumFantasmi == 3 ? *Form1.Im_NumP : *Form1.Im_NumA);
}

void Mostra_Vite() {
  switch (G.Vite) {
    case 1:
      G.NumPos[2]->SetPictureFrom(*Form1.Im_NumVite1);
      break;
    case 2:
      G.NumPos[2]->SetPictureFrom(*Form1.Im_NumVite2);
      break;
    case 3:
      G.NumPos[2]->SetPictureFrom(*Form1.Im_NumVite3);
      break;
    default:
      break;
  }
}

void Mostra_ViteDiRiserva() {
  switch (G.Vite) {
    case 1:
      Mostra_Vuoto(2);
      break;
    case 2:
      G.NumPos[2]->SetPictureFrom(*Form1.Im_NumVite1);
      break;
    case 3:
      G.NumPos[2]->SetPictureFrom(*Form1.Im_NumVite2);
      break;
    default:
      break;
  }
}

}  // namespace chompo
