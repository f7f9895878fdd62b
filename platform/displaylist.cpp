// Display elements and the list that owns them in stacking order.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "facade.h"

namespace chompo {

void Element::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  owner_->MarkDirty(*this);
}

void Element::SetPicture(PictureId picture) {
  if (picture_ == picture) return;
  picture_ = picture;
  // A hidden element draws nothing either way, but it may be shown later in the same handler.
  owner_->MarkDirty(*this);
}

namespace {

// A face larger than the list is a build fault: cutting it short would lose elements without a word.
int CheckedCount(int count) {
  if (count < 0 || count > DisplayList::kCapacity) {
    std::fprintf(stderr, "display list: %d elements, room for %d\n", count, DisplayList::kCapacity);
    std::abort();
  }
  return count;
}

}  // namespace

DisplayList::DisplayList(const ElementSpec* specs, int count) : count_(CheckedCount(count)) {
  for (int i = 0; i < count_; ++i) {
    Element& e = elements_[i];
    e.spec_ = &specs[i];
    e.owner_ = this;
    e.index_ = i;
    e.visible_ = specs[i].visible;
    e.picture_ = specs[i].picture;
  }
}

Element* DisplayList::Find(const char* name) {
  for (int i = 0; i < count_; ++i) {
    if (std::strcmp(elements_[i].Name(), name) == 0) return &elements_[i];
  }
  return nullptr;
}

Element* DisplayList::HitTest(int x, int y) {
  for (int i = count_ - 1; i >= 0; --i) {
    Element& e = elements_[i];
    if (e.visible_ && e.Bounds().Contains(x, y)) return &e;
  }
  return nullptr;
}

void DisplayList::SetChangeListener(ChangeListener listener, void* context) {
  listener_ = listener;
  listener_context_ = context;
}

void DisplayList::MarkDirty(Element& element) {
  if (element.dirty_) return;
  element.dirty_ = true;
  if (dirty_count_++ == 0 && listener_) listener_(listener_context_);
}

int DisplayList::TakeDirty(Rect* out, int capacity) {
  int n = 0;
  // Rectangles that do not fit stay dirty for the next call rather than being lost.
  for (int i = 0; i < count_ && dirty_count_ > 0 && n < capacity; ++i) {
    Element& e = elements_[i];
    if (!e.dirty_) continue;
    e.dirty_ = false;
    --dirty_count_;
    out[n++] = e.Bounds();
  }
  return n;
}

}  // namespace chompo
