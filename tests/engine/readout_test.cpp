// The read-out: its number layouts, the glyphs the game derives from its state, the score rule and extra lives.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "face.h"
#include "testdevice.h"

namespace chompo {
namespace {

// The read-out as a game in progress left it, so a layout that writes too few or too many positions shows.
void Fill(const char* glyphs) {
  for (int i = 1; i <= 8; ++i) {
    const char g = glyphs[i - 1];
    Element* e = G.NumPos[i];
    if (g >= '0' && g <= '9') e->SetPictureFrom(*G.Num[g - '0']);
    if (g == 'A') e->SetPictureFrom(*Form1.Im_NumA);
    if (g == 'P') e->SetPictureFrom(*Form1.Im_NumP);
    if (g == '-') e->SetPictureFrom(*Form1.Im_NumVite1);
    if (g == '=') e->SetPictureFrom(*Form1.Im_NumVite2);
    if (g == '#') e->SetPictureFrom(*Form1.Im_NumVite3);
    if (g == ' ') e->ClearPicture();
  }
}

class ReadOut : public ::testing::Test {
 protected:
  void SetUp() override { d.Create(); }
  TestDevice d;
};

// Six digits with leading zeros (never blanks) on 3..8; 1 and 2 belong to the mode letter and the lives.
TEST_F(ReadOut, TrasformaScoreWritesSixDigitsOnPositionsThreeToEight) {
  const struct {
    int value;
    const char* shown;
  } cases[] = {
      {0, "P#000000"},
      {5, "P#000005"},
      {9999, "P#009999"},
      {99999, "P#099999"},
      {999995, "P#999995"},
      {999999, "P#999999"},
      {1234567, "P#123456"},     // a stored high score edited beyond six digits: its first six
      {1000000, "P#100000"},
      {INT_MAX, "P#214748"},
      {-1, "P#000000"},          // an edited negative high score reads as nothing scored
      {-999999, "P#000000"},
      {INT_MIN, "P#000000"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value);
    Fill("P#8 8 8 ");
    Trasforma_Score(k.value);
    EXPECT_EQ(d.ReadOut(), k.shown);
  }
}

// A bonus shows its leading digit and zeros at the right end, with blanks to its left.
TEST_F(ReadOut, TrasformaScoreSpecialeShowsTheLeadingDigitAndZeros) {
  const struct {
    int value;
    const char* shown;
  } cases[] = {
      {100, "     100"}, {200, "     200"},  {400, "     400"},  {800, "     800"},  {999, "     900"},
      {1000, "    1000"}, {1600, "    1000"}, {2000, "    2000"}, {9999, "    9000"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value);
    Fill("A=123456");
    G.Score = 123456;
    Trasforma_ScoreSpeciale(k.value);
    EXPECT_EQ(d.ReadOut(), k.shown);
    EXPECT_EQ(G.Score, 123456);
  }
}

// One more life, at most three; the threshold moves on 20,000 every time; only position 2 changes.
TEST_F(ReadOut, AggiungiVitaAddsALifeUpToThreeAndMovesTheThreshold) {
  const struct {
    int vite, vite_after;
    const char* shown;
  } cases[] = {
      {1, 2, "A-123456"},
      {2, 3, "A=123456"},
      {3, 3, "A=123456"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.vite);
    Fill("A 123456");
    G.Vite = k.vite;
    G.ProssimaVita = 5000;
    Aggiungi_Vita();
    EXPECT_EQ(G.Vite, k.vite_after);
    EXPECT_EQ(G.ProssimaVita, 25000);
    EXPECT_EQ(d.ReadOut(), k.shown);
  }
}

// Points are added, then a score of a million or more loses a million: the score always fits six digits.
TEST_F(ReadOut, ScoreRuleCountsModuloAMillion) {
  const struct {
    int score, points, after;
  } cases[] = {
      {0, 5, 5},           {999995, 10, 5},    {999000, 1000, 0}, {999995, 5, 0},
      {999999, 1, 0},      {999900, 200, 100}, {998000, 2000, 0}, {500000, 2000, 502000},
      {999999, 0, 999999},
  };
  for (const auto& k : cases) {
    G.Score = k.score;
    G.ProssimaVita = 1005000;
    Aggiungi_Punti(k.points);
    EXPECT_EQ(G.Score, k.after) << k.score << " + " << k.points;
    EXPECT_EQ(G.ProssimaVita, 1005000) << "a wrap does not lower the threshold";
  }
}

// The glyphs the game derives from its state: mode letter on 1, lives on 2 (status) or spare lives (play).
TEST_F(ReadOut, DerivedGlyphsForModeAndLives) {
  const struct {
    int num_fantasmi;
    char letter;
  } modes[] = {{0, 'A'}, {2, 'A'}, {3, 'P'}};
  for (const auto& m : modes) {
    Fill("  123456");
    G.NumFantasmi = m.num_fantasmi;
    Mostra_LetteraModo();
    EXPECT_EQ(d.ReadOut(), std::string(1, m.letter) + " 123456") << m.num_fantasmi;
  }
  // Any other number of lives leaves position 2 as it was ('8' here).
  const struct {
    int vite;
    char lives, spare;
  } lives[] = {{0, '8', '8'}, {1, '-', ' '}, {2, '=', '-'}, {3, '#', '='}, {4, '8', '8'}};
  for (const auto& l : lives) {
    SCOPED_TRACE(l.vite);
    G.Vite = l.vite;
    Fill("A8123456");
    Mostra_Vite();
    EXPECT_EQ(d.ReadOut(), std::string("A") + l.lives + "123456");
    Fill("A8123456");
    Mostra_ViteDiRiserva();
    EXPECT_EQ(d.ReadOut(), std::string("A") + l.spare + "123456");
  }
}

// The seventeen glyph sources: each carries its own picture for the read-out to copy, and none is ever shown.
TEST_F(ReadOut, GlyphSourcesCarryTheirOwnPicturesAndStayHidden) {
  const struct {
    const char* name;
    PictureId picture;
    char reads;
  } glyphs[] = {
      {"Im_Num0", kPicNum0, '0'},     {"Im_Num1", kPicNum1, '1'},     {"Im_Num2", kPicNum2, '2'},
      {"Im_Num3", kPicNum3, '3'},     {"Im_Num4", kPicNum4, '4'},     {"Im_Num5", kPicNum5, '5'},
      {"Im_Num6", kPicNum6, '6'},     {"Im_Num7", kPicNum7, '7'},     {"Im_Num8", kPicNum8, '8'},
      {"Im_Num9", kPicNum9, '9'},     {"Im_NumA", kPicNumA, 'A'},     {"Im_NumD", kPicNumD, 'd'},
      {"Im_NumO", kPicNumO, 'o'},     {"Im_NumP", kPicNumP, 'P'},     {"Im_NumVite1", kPicVite1, '-'},
      {"Im_NumVite2", kPicVite2, '='}, {"Im_NumVite3", kPicVite3, '#'},
  };
  for (const auto& g : glyphs) {
    SCOPED_TRACE(g.name);
    Element& e = d.E(g.name);
    EXPECT_EQ(e.Picture(), g.picture);
    EXPECT_EQ(GlyphChar(e.Picture()), g.reads);
    EXPECT_FALSE(e.Visible());
    G.NumPos[4]->SetPictureFrom(e);
    EXPECT_EQ(d.ReadOut()[3], g.reads);
  }
  for (int digit = 0; digit <= 9; ++digit) EXPECT_EQ(G.Num[digit]->Picture(), kPicNum0 + digit);
  // A position is always shown; what it shows is only its picture.
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(G.NumPos[i]->Visible()) << i;
}

}  // namespace
}  // namespace chompo
