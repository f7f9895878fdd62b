// The notices that tell nobody.
#include "notices.h"

namespace chompo {

namespace {

class Unheard final : public Notices {
 public:
  void ScreenShown(Schermata) override {}
  void CuePlayed(Cue) override {}
};

}  // namespace

Notices& NoNotices() {
  static Unheard unheard;
  return unheard;
}

}  // namespace chompo
