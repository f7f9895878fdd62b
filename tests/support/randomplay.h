// A player for whole games on virtual time: presses keys at random moments, mostly heading for the nearest item
// it can take (a left step onto it) or the apple, sometimes at random, and clicks AMA, PRO and TIME now and then.
// It allocates nothing, so it can drive the allocation benchmark too.
#pragma once

#include <cstdint>

#include "testdevice.h"

namespace chompo::play {

class RandomPlayer {
 public:
  explicit RandomPlayer(std::uint32_t seed) { rng_.Seed(seed); }

  int Random(int range) { return rng_.Next(range); }

  // How long to wait before the next action, in ms.
  int NextPause() { return G.InGioco ? 20 + Random(500) : 200 + Random(3000); }

  // One action: an arrow key during a game, otherwise TIME or a game start; now and then a stray click.
  enum class Action { Key, Ama, Pro, Time };
  Action Choose(int* key) {
    const int roll = Random(1000);
    if (G.InGioco) {
      if (roll < 4) return Action::Ama;
      if (roll < 8) return Action::Pro;
      if (roll < 12) return Action::Time;
      *key = Random(10) < 9 ? Steer() : kKeyLeft + Random(4);
      return Action::Key;
    }
    if (roll < 300) return Action::Time;
    return roll < 650 ? Action::Ama : Action::Pro;
  }

 private:
  static int Neighbour(int cell, int direction) {
    const int r = cell / 10, c = cell % 10;
    if (!G.Labirinto[r][c][direction]) return 0;
    switch (direction) {
      case kUp: return cell - 10;
      case kDown: return cell + 10;
      case kLeft: return r * 10 + (c == 1 ? kColumns : c - 1);
      default: return r * 10 + (c == kColumns ? 1 : c + 1);
    }
  }

  static bool ItemShown(int cell) {
    const int r = cell / 10, c = cell % 10;
    for (Element* e : {G.Punti5[r][c], G.Punti10[r][c], G.Stelle[r][c]}) {
      if (e && e->Visible()) return true;
    }
    return false;
  }

  // A walking ghost stands there, and the man has no power to eat it.
  static bool Danger(int cell) {
    if (G.Pillola != 0) return false;
    for (int n = 1; n <= G.NumFantasmi; ++n) {
      const Fantasma& f = G.Fantasmi[n];
      if ((f.Attivo || G.FantasmaInAttesa == n) && f.Y * 10 + f.X == cell) return true;
    }
    return false;
  }

  // Standing here, a left press takes something.
  static bool Goal(int cell) {
    if (cell == 36 && Form1.Im_Mela->Visible()) return true;
    const int left = Neighbour(cell, kLeft);
    return left != 0 && ItemShown(left);
  }

  // The key of the first step on a shortest way to a goal; a random key when there is none.
  int Steer() {
    const int start = G.OminoY * 10 + G.OminoX;
    if (start < 11 || start > 58) return kKeyLeft + Random(4);
    if (Goal(start) && !Danger(Neighbour(start, kLeft))) return kKeyLeft;
    static constexpr int kKeyOf[5] = {0, kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
    int first[60] = {};  // first key on the way to the cell, 0 when not reached
    int queue[60];
    int head = 0, tail = 0;
    queue[tail++] = start;
    first[start] = -1;
    while (head < tail) {
      const int cell = queue[head++];
      for (int d = 1; d <= 4; ++d) {
        const int next = Neighbour(cell, d);
        if (next == 0 || first[next] != 0 || Danger(next)) continue;
        first[next] = cell == start ? kKeyOf[d] : first[cell];
        if (Goal(next)) return first[next];
        queue[tail++] = next;
      }
    }
    return kKeyLeft + Random(4);
  }

  RandomSource rng_;
};

}  // namespace chompo::play
