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
  for (int position = 3; position <= kCifreLettura; ++position) {
    Mostra_Cifra(position, value / divisor % 10);
    divisor /= 10;
  }
}

void Trasforma_ScoreSpeciale(int value) {
  G.ShownBonus = value;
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
  if (G.Score >= kGiroPunteggio) G.Score -= kGiroPunteggio;
}

void Conta_VitaExtra() {
  if (G.Vite < kViteMassime) ++G.Vite;
  G.ProssimaVita += kPuntiPerVitaExtra;
}

void Aggiungi_Vita() {
  Conta_VitaExtra();
  Mostra_ViteDiRiserva();
}

void Mostra_LetteraModo() {
  G.NumPos[1]->SetPictureFrom(Professionale() ? *Form1.Im_NumP : *Form1.Im_NumA);
}

namespace {

// Position 2 with this many bars, 0 to 3.
void Mostra_Barre(int bars) {
  Element* const glyphs[] = {nullptr, Form1.Im_NumVite1, Form1.Im_NumVite2, Form1.Im_NumVite3};
  if (bars == 0) Mostra_Vuoto(2);
  else G.NumPos[2]->SetPictureFrom(*glyphs[bars]);
}

}  // namespace

void Mostra_Vite() {
  if (G.Vite >= 1 && G.Vite <= kViteMassime) Mostra_Barre(G.Vite);
}

void Mostra_ViteDiRiserva() {
  if (G.Vite >= 1 && G.Vite <= kViteMassime) Mostra_Barre(G.Vite - 1);
}

}  // namespace chompo
