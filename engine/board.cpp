// The board: passages, segment tables, the start-up set-up and the refill of board and cage.
#include <cstdio>

#include "game.h"

namespace chompo {

namespace {

// Each cell's neighbour up, down, left, right; 0 where the passage is closed. Rows 2 and 4 wrap.
struct Passages {
  // Cells are written as row times ten plus column, so 33 is row 3, column 3.
  int cell, up, down, left, right;
};

// Every open passage is listed from both its ends, so a change to one row needs the matching
// change in the other: 21 has 28 on its left, and 28 has 21 on its right.
constexpr Passages kPassages[] = {
    {11, 0, 21, 0, 12},  {12, 0, 22, 11, 0},  {17, 0, 27, 0, 18},  {18, 0, 28, 17, 0},  {21, 11, 31, 28, 0},
    {22, 12, 0, 0, 23},  {23, 0, 33, 22, 24}, {24, 0, 0, 23, 25},  {25, 0, 0, 24, 26},  {26, 0, 36, 25, 27},
    {27, 17, 0, 26, 0},  {28, 18, 38, 0, 21}, {31, 21, 41, 0, 32}, {32, 0, 42, 31, 0},  {33, 23, 43, 0, 0},
    {36, 26, 46, 0, 0},  {37, 0, 47, 0, 38},  {38, 28, 48, 37, 0}, {41, 31, 51, 48, 0}, {42, 32, 0, 0, 43},
    {43, 33, 53, 42, 44}, {44, 0, 0, 43, 45}, {45, 0, 0, 44, 46},  {46, 36, 56, 45, 47}, {47, 37, 0, 46, 0},
    {48, 38, 58, 0, 41}, {51, 41, 0, 0, 52},  {52, 0, 0, 51, 53},  {53, 43, 0, 52, 54},  {54, 0, 0, 53, 55},
    {55, 0, 0, 54, 56},  {56, 46, 0, 55, 57}, {57, 0, 0, 56, 58},  {58, 48, 0, 57, 0},
};

// The name is the prefix followed by the number, so "Im_Gh" and 33 look up "Im_Gh33". A name
// beyond 23 characters would be cut short and miss its element.
Element* Named(const char* prefix, int number) {
  char name[24];
  std::snprintf(name, sizeof name, "%s%d", prefix, number);
  return Form1.Face->Find(name);
}

void Costruisci_Tabelle() {
  // Only zero or non-zero counts here: the row {11, 0, 21, 0, 12} opens cell 11 down and right,
  // and the neighbour's number itself is dropped.
  for (const auto& p : kPassages) {
    const int r = p.cell / 10, c = p.cell % 10;
    G.Labirinto[r][c][kUp] = p.up != 0;
    G.Labirinto[r][c][kDown] = p.down != 0;
    G.Labirinto[r][c][kLeft] = p.left != 0;
    G.Labirinto[r][c][kRight] = p.right != 0;
    G.Omino[r][c] = Named("Im_Omino", p.cell);
    G.Gh[r][c] = Named("Im_Gh", p.cell);
  }
  for (int cell : kCellePunti) G.Punti5[cell / 10][cell % 10] = Named("Im_Punti", cell);
  for (int cell : kCelleBarre) G.Punti10[cell / 10][cell % 10] = Named("Im_Punti", cell);
  for (int cell : kCelleStelle) G.Stelle[cell / 10][cell % 10] = Named("Im_Stella", cell);
  for (int d = 0; d <= 9; ++d) G.Num[d] = Named("Im_Num", d);
  for (int i = 1; i <= kCifreLettura; ++i) G.NumPos[i] = Named("Im_NumPos", i);
  // Cage slots are numbered from 1, so index 0 has no picture.
  G.GhHome[0] = nullptr;
  for (int k = 1; k <= kPostiGabbia; ++k) G.GhHome[k] = Named("Im_GhHome", k);
}

// The first failure ends the block: the channels after it stay closed.
bool Apri_Canali() {
  struct {
    SoundChannel* channel;
    const char* clip;
  } const channels[] = {
      {Form1.MPlayer_Beep, kBeepClip},
      {Form1.MPlayer_Bonus, kBonusClip},
      {Form1.MPlayer_Point, kPointClip},
      {Form1.MPlayer_Musiche, kStartClip},
  };
  for (const auto& c : channels) {
    c.channel->SetFileName(c.clip);
    if (!c.channel->Open()) return false;
  }
  return true;
}

}  // namespace

// The tables are built first because the code below, like the handlers that run later, reaches
// pictures through them.
void FormCreate() {
  Costruisci_Tabelle();

  if (!Apri_Canali()) {
    Form1.Sys->ShowError(kSoundFolderError);
    Form1.Sys->Terminate();
  }

  // While InGioco is false, Puls_TimeClick is free to show the clock.
  G.InGioco = false;
  G.PuoMuovere = false;

  G.Registro = Form1.Settings;
  // Each mode has its own record and key; Proc_Over writes a beaten one back under the same key.
  G.HiscoreA = G.Registro->ReadInteger(kChiaveRecordA, G.HiscoreA);
  G.HiscoreP = G.Registro->ReadInteger(kChiaveRecordP, G.HiscoreP);

  G.NumPos[kCifreLettura]->SetPictureFrom(*G.Num[0]);
  ShowScreen(Schermata::Accensione);
}

void Prepara_Labirinto() {
  for (int cell : kCellePunti) G.Punti5[cell / 10][cell % 10]->SetVisible(true);
  for (int cell : kCelleBarre) G.Punti10[cell / 10][cell % 10]->SetVisible(true);
  for (int cell : kCelleStelle) G.Stelle[cell / 10][cell % 10]->SetVisible(true);
  G.PuntiRimasti = kPesoTabellone;
  Form1.Im_Mela->SetVisible(false);
  G.ContaMela = 0;

  Riempi_Gabbia();
  // Riempi_Gabbia sets slots and their pictures but not Attivo; a caged ghost left active could
  // still be caught by Verifica_Collisione.
  for (int k = 1; k <= G.NumFantasmi; ++k) G.Fantasmi[k].Attivo = false;
}

}  // namespace chompo
