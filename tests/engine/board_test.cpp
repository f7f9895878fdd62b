// The board: the passage table's shape, the segment tables and the refill of board and cage.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testdevice.h"

namespace chompo {
namespace {

// The 34 cells, row digit then column digit; the six other grid positions are not cells.
constexpr int kCells[] = {11, 12, 17, 18, 21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 36, 37,
                          38, 41, 42, 43, 44, 45, 46, 47, 48, 51, 52, 53, 54, 55, 56, 57, 58};
constexpr int kDots[] = {22, 24, 26, 28, 42, 44, 46, 48, 53, 55};
constexpr int kBars[] = {11, 31, 37, 57};
constexpr int kStars[] = {17, 51};

bool IsCell(int r, int c) {
  for (int cell : kCells) {
    if (cell == r * 10 + c) return true;
  }
  return false;
}

// Where a step out of (r, c) lands: up and down never wrap, left and right wrap within the row.
int Target(int r, int c, int direction) {
  switch (direction) {
    case kUp: return (r - 1) * 10 + c;
    case kDown: return (r + 1) * 10 + c;
    case kLeft: return r * 10 + (c == 1 ? kColumns : c - 1);
    default: return r * 10 + (c == kColumns ? 1 : c + 1);
  }
}

int Opposite(int direction) {
  switch (direction) {
    case kUp: return kDown;
    case kDown: return kUp;
    case kLeft: return kRight;
    default: return kLeft;
  }
}

bool Open(int cell, int direction) { return G.Labirinto[cell / 10][cell % 10][direction]; }

std::string Named(const char* prefix, int number) {
  char name[24];
  std::snprintf(name, sizeof name, "%s%d", prefix, number);
  return name;
}

const char* NameOf(const Element* e) { return e ? e->Name() : "(none)"; }

class Board : public ::testing::Test {
 protected:
  void SetUp() override { d.Create(); }
  TestDevice d;
};

// A missing or one-way entry would let the man or a ghost walk where nothing walks back.
TEST_F(Board, PassagesAreEightyTwoEntriesFormingFortyOneTwoWayPassagesBetweenCells) {
  int open = 0, passages = 0;
  for (int r = 0; r <= kRows; ++r) {
    for (int c = 0; c <= kColumns; ++c) {
      for (int dir = 0; dir <= 4; ++dir) {
        if (!G.Labirinto[r][c][dir]) continue;
        ++open;
        ASSERT_TRUE(IsCell(r, c)) << "open entry on non-cell " << r << c << " direction " << dir;
        ASSERT_GE(dir, 1) << "direction 0 set on " << r << c;
        const int to = Target(r, c, dir);
        ASSERT_TRUE(IsCell(to / 10, to % 10)) << r * 10 + c << " direction " << dir << " leads off the board";
        EXPECT_TRUE(Open(to, Opposite(dir))) << r * 10 + c << " -> " << to << " is one-way";
        if (dir == kDown || dir == kRight) ++passages;  // count each passage once, from its upper or left end
      }
    }
  }
  EXPECT_EQ(open, 82);
  EXPECT_EQ(passages, 41);
}

// A dead end would trap the man and break the ghosts' choice of a way out.
TEST_F(Board, EveryCellHasAtLeastTwoWaysOut) {
  for (int cell : kCells) {
    int ways = 0;
    for (int dir = 1; dir <= 4; ++dir) ways += Open(cell, dir);
    EXPECT_GE(ways, 2) << cell;
  }
}

// The maze is drawn symmetric; a typo in one half shows up against the other.
TEST_F(Board, PassagesAreTheirOwnMirrorImage) {
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const int m = kColumns + 1 - c;
      EXPECT_EQ(G.Labirinto[r][c][kUp], G.Labirinto[r][m][kUp]) << r << c;
      EXPECT_EQ(G.Labirinto[r][c][kDown], G.Labirinto[r][m][kDown]) << r << c;
      EXPECT_EQ(G.Labirinto[r][c][kLeft], G.Labirinto[r][m][kRight]) << r << c;
      EXPECT_EQ(G.Labirinto[r][c][kRight], G.Labirinto[r][m][kLeft]) << r << c;
    }
  }
}

// Wrapping is part of every row's step rule; only the table may allow it, and only in rows 2 and 4.
TEST_F(Board, OnlyRowsTwoAndFourWrap) {
  std::string wraps;
  for (int r = 1; r <= kRows; ++r) {
    if (G.Labirinto[r][1][kLeft]) wraps += Named("L", r * 10 + 1) + " ";
    if (G.Labirinto[r][kColumns][kRight]) wraps += Named("R", r * 10 + kColumns) + " ";
  }
  EXPECT_EQ(wraps, "L21 R28 L41 R48 ");
  for (int c = 1; c <= kColumns; ++c) {
    EXPECT_FALSE(G.Labirinto[1][c][kUp]) << "up out of row 1 at column " << c;
    EXPECT_FALSE(G.Labirinto[kRows][c][kDown]) << "down out of row 5 at column " << c;
  }
}

// Items are taken only by a left step ending on their cell, so each needs an open way in from its right.
TEST_F(Board, EveryItemCanBeReachedByALeftStep) {
  auto reachable = [](int cell) {
    const int from = Target(cell / 10, cell % 10, kRight);
    return Open(from, kLeft) && Target(from / 10, from % 10, kLeft) == cell;
  };
  for (int cell : kDots) EXPECT_TRUE(reachable(cell)) << cell;
  for (int cell : kBars) EXPECT_TRUE(reachable(cell)) << cell;
  for (int cell : kStars) EXPECT_TRUE(reachable(cell)) << cell;
}

// Every table names the element of its own cell, and nothing where there is no cell.
TEST_F(Board, SegmentTablesHoldTheirCellsElementsAndNothingElsewhere) {
  auto in = [](const int* begin, const int* end, int cell) {
    for (const int* p = begin; p != end; ++p) {
      if (*p == cell) return true;
    }
    return false;
  };
  for (int r = 0; r <= kRows; ++r) {
    for (int c = 0; c <= kColumns; ++c) {
      const int cell = r * 10 + c;
      const bool is_cell = r >= 1 && c >= 1 && IsCell(r, c);
      EXPECT_EQ(NameOf(G.Omino[r][c]), is_cell ? Named("Im_Omino", cell) : "(none)") << cell;
      EXPECT_EQ(NameOf(G.Gh[r][c]), is_cell ? Named("Im_Gh", cell) : "(none)") << cell;
      EXPECT_EQ(NameOf(G.Punti5[r][c]),
                in(std::begin(kDots), std::end(kDots), cell) ? Named("Im_Punti", cell) : "(none)")
          << cell;
      EXPECT_EQ(NameOf(G.Punti10[r][c]),
                in(std::begin(kBars), std::end(kBars), cell) ? Named("Im_Punti", cell) : "(none)")
          << cell;
      EXPECT_EQ(NameOf(G.Stelle[r][c]),
                in(std::begin(kStars), std::end(kStars), cell) ? Named("Im_Stella", cell) : "(none)")
          << cell;
    }
  }
  for (int digit = 0; digit <= 9; ++digit) EXPECT_EQ(NameOf(G.Num[digit]), Named("Im_Num", digit));
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(NameOf(G.NumPos[i]), Named("Im_NumPos", i));
  EXPECT_EQ(G.NumPos[0], nullptr);
  EXPECT_EQ(G.GhHome[0], nullptr);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(NameOf(G.GhHome[k]), Named("Im_GhHome", k));
}

constexpr const char* kFullBoard =
    "Stella17 Stella51 Punti11 Punti31 Punti57 Punti37 Punti22 Punti42 Punti53 Punti24 Punti44 Punti55 Punti26 "
    "Punti46 Punti28 Punti48";

struct CageCase {
  int ghosts;
  int gabbia[4];
  const char* cage_lit;  // GhHome1..3
};

// The two modes fill the cage differently: amateur leaves slot 1 empty so the first release tick only moves up.
TEST(Refill, FillsBoardAndTheModesCage) {
  const CageCase cases[] = {
      {2, {0, 0, 1, 2}, "-##"},
      {3, {0, 1, 2, 3}, "###"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.ghosts);
    TestDevice t;
    t.Create();
    // Leftovers of an earlier game that the refill must clear, and ghost 3's record that amateur mode leaves alone.
    for (int n = 1; n <= 3; ++n) G.Fantasmi[n] = {n + 1, 2, true};
    G.Gabbia[1] = 3;
    G.ContaMela = 5;
    G.PuntiRimasti = 7;
    t.E("Im_Mela").SetVisible(true);
    t.E("Im_GhHome1").SetVisible(true);
    G.NumFantasmi = k.ghosts;

    Prepara_Labirinto();

    EXPECT_EQ(G.PuntiRimasti, 20);
    EXPECT_EQ(t.ShownItemWeight(), 20);
    EXPECT_EQ(G.ContaMela, 0);
    EXPECT_FALSE(t.Shown("Im_Mela"));
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(G.Gabbia[s], k.gabbia[s]) << "slot " << s;
    std::string lit;
    for (int s = 1; s <= 3; ++s) lit += G.GhHome[s]->Visible() ? '#' : '-';
    EXPECT_EQ(lit, k.cage_lit);
    for (int n = 1; n <= k.ghosts; ++n) EXPECT_FALSE(G.Fantasmi[n].Attivo) << "ghost " << n;
    if (k.ghosts == 2) {
      EXPECT_TRUE(G.Fantasmi[3].Attivo);
      EXPECT_EQ(G.Fantasmi[3].X, 4);
      EXPECT_EQ(G.Fantasmi[3].Y, 2);
    }
    // The man, the ghosts' segments and positions are not the refill's business.
    EXPECT_EQ(t.Lit(), std::string(kFullBoard) + (k.ghosts == 2 ? " GhHome2 GhHome3" : " GhHome1 GhHome2 GhHome3"));
    EXPECT_EQ(G.Fantasmi[1].X, 2);
    EXPECT_EQ(G.Fantasmi[2].X, 3);
  }
}

// Run twice it must change nothing more: no element is touched that is already right (no flicker, no repaint).
TEST(Refill, TwiceEqualsOnce) {
  for (int ghosts : {2, 3}) {
    SCOPED_TRACE(ghosts);
    TestDevice t;
    t.Create();
    G.NumFantasmi = ghosts;
    Prepara_Labirinto();
    const std::string lit = t.Lit();
    const int gabbia[] = {G.Gabbia[1], G.Gabbia[2], G.Gabbia[3]};
    Rect dirty[DisplayList::kCapacity];
    t.face.TakeDirty(dirty, DisplayList::kCapacity);

    Prepara_Labirinto();

    EXPECT_EQ(t.face.TakeDirty(dirty, DisplayList::kCapacity), 0);
    EXPECT_EQ(t.Lit(), lit);
    EXPECT_EQ(G.Gabbia[1], gabbia[0]);
    EXPECT_EQ(G.Gabbia[2], gabbia[1]);
    EXPECT_EQ(G.Gabbia[3], gabbia[2]);
    EXPECT_EQ(G.PuntiRimasti, 20);
  }
}

// A refill after half the items were taken brings every one back; a running apple timer is left alone.
TEST(Refill, BringsBackEveryItemOfAGrazedBoard) {
  TestDevice d;
  d.Create();
  G.NumFantasmi = 3;
  Prepara_Labirinto();
  const int taken[] = {22, 24, 26, 28, 42, 11, 31, 17};  // weight 1+1+1+1+1+2+2+1 = 10
  for (int cell : taken) {
    const int r = cell / 10, c = cell % 10;
    Element* item = G.Punti5[r][c] ? G.Punti5[r][c] : G.Punti10[r][c] ? G.Punti10[r][c] : G.Stelle[r][c];
    item->SetVisible(false);
  }
  G.PuntiRimasti = 10;
  G.ContaMela = 2;
  d.E("Im_Mela").SetVisible(true);
  Form1.TimerMela->SetEnabled(true);
  d.Advance(4000);
  const auto mela_due = d.clock.Find("TimerMela")->Due();
  // Then an amateur game: slot 1 must go dark although the professional game lit it.
  G.NumFantasmi = 2;

  Prepara_Labirinto();

  EXPECT_EQ(G.PuntiRimasti, 20);
  EXPECT_EQ(d.ShownItemWeight(), 20);
  EXPECT_EQ(G.ContaMela, 0);
  EXPECT_EQ(d.Lit(), std::string(kFullBoard) + " GhHome2 GhHome3");
  EXPECT_EQ(G.Gabbia[1], 0);
  EXPECT_TRUE(Form1.TimerMela->Enabled());
  EXPECT_EQ(d.clock.Find("TimerMela")->Due(), mela_due);
}

}  // namespace
}  // namespace chompo
