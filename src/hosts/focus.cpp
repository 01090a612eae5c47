/*
 * Gives the keyboard a focus among the click targets: a key shows or moves an outline, or becomes
 * a press and a release queued like those of a real button. KeyboardInput keeps the targets, the
 * position, the queue and the area to repaint; a KeyboardFocus, built over that state for a single
 * call, decides what a key or a press does to it. OnKey fills the queue and TakeFedInto empties it
 * one entry at a time, in window pixels. Outline changes gather in stale_ until TakeStale hands
 * them over.
 */
#include "hosts/focus.h"

#include <algorithm>
#include <cstdlib>

#include "cube/cube.h"

namespace cubenet {

namespace {

constexpr std::array<Target, kHitAreas.size()> kCubeAreas = [] {
  std::array<Target, kHitAreas.size()> out{};
  for (std::size_t i = 0; i < kHitAreas.size(); ++i) {
    const HitArea& a = kHitAreas[i];
    out[i] = {a.x_lo, a.x_hi, a.y_lo, a.y_hi, a.target == HitArea::Target::kEnd};
  }
  return out;
}();

// The centre of a target's hit area, in half pixels so that it stays whole.
FocusPoint DoubledCentre(const Targets& targets, int position) {
  const Target& a = targets.At(position);
  return {a.x_lo + a.x_hi, a.y_lo + a.y_hi};
}

}  // namespace

const Targets& CubeTargets() {
  static const Targets kCube{kCubeAreas, kFocusOrder};
  return kCube;
}

// The middle in whole surface pixels: an area from x 600 to 628 and y 368 to 392 gives (614, 380).
FocusPoint ActivationPoint(const Targets& targets, int position) {
  const Target& a = targets.At(position);
  return {(a.x_lo + a.x_hi) / 2, (a.y_lo + a.y_hi) / 2};
}

// Picks the target with the smallest distance among those that lie ahead in the arrow's direction,
// and returns `position` itself when there is none or the key is no arrow. Of two equally near,
// the one earlier in the focus order wins.
int ArrowMove(const Targets& targets, int position, FocusKey arrow) {
  int ux = 0, uy = 0;
  switch (arrow) {
    case FocusKey::kLeft:
      ux = -1;
      break;
    case FocusKey::kRight:
      ux = 1;
      break;
    case FocusKey::kUp:
      uy = -1;
      break;
    case FocusKey::kDown:
      uy = 1;
      break;
    default:
      return position;
  }
  const FocusPoint from = DoubledCentre(targets, position);
  int best = position;
  int best_distance = 0;
  for (int candidate = 0; candidate < targets.size(); ++candidate) {
    if (candidate == position) continue;
    const FocusPoint to = DoubledCentre(targets, candidate);
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int along = dx * ux + dy * uy;
    if (along <= 0) continue;
    const int across = std::abs(dx * uy + dy * ux);
    // A sideways offset counts three times, so that targets in line are preferred: one at 40 ahead
    // and 0 across scores 40 and beats one at 20 ahead and 10 across, which scores 50.
    const int distance = along + 3 * across;
    if (best == position || distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

// OutlineBoxes draws within these same bounds, so marking them stale covers the whole outline; the
// two must keep using one rectangle.
PixelRect OutlineBounds(const Targets& targets, int position) {
  const Target& a = targets.At(position);
  return {a.x_lo - kOutlineRings, a.y_lo - kOutlineRings, a.x_hi + kOutlineRings,
          a.y_hi + kOutlineRings};
}

std::array<OutlineBox, 4 * kOutlineRings> OutlineBoxes(const Targets& targets, int position,
                                                       const ScaledPlacement& at) {
  const PixelRect r = OutlineBounds(targets, position);
  std::array<OutlineBox, 4 * kOutlineRings> boxes{};
  for (int ring = 0; ring < kOutlineRings; ++ring) {
    // The window pixels of the ring's outer edge and of what lies inside it.
    const PixelRect o = WindowRectOf(at, {r.x1 + ring, r.y1 + ring, r.x2 - ring, r.y2 - ring});
    // This is also the next ring's outer rectangle, so neighbouring rings meet without a gap or an
    // overlap at any scale.
    const PixelRect i =
        WindowRectOf(at, {r.x1 + ring + 1, r.y1 + ring + 1, r.x2 - ring - 1, r.y2 - ring - 1});
    const int w = o.x2 - o.x1 + 1;
    const Rgb c = kOutlineColours[static_cast<std::size_t>(ring)];
    const std::size_t b = static_cast<std::size_t>(4 * ring);
    // Top and bottom take the full width and the sides only the rows between, so no corner is
    // painted twice. With o from 10 to 29 and i from 12 to 27 both ways, the top is 20 wide and 2
    // high, the left side 2 wide and 16 high.
    boxes[b] = {o.x1, o.y1, w, i.y1 - o.y1, c};                        // top
    boxes[b + 1] = {o.x1, i.y2 + 1, w, o.y2 - i.y2, c};                // bottom
    boxes[b + 2] = {o.x1, i.y1, i.x1 - o.x1, i.y2 - i.y1 + 1, c};      // left
    boxes[b + 3] = {i.x2 + 1, i.y1, o.x2 - i.x2, i.y2 - i.y1 + 1, c};  // right
  }
  return boxes;
}

namespace {

// The focus itself, over the state that KeyboardInput keeps: what a key or
// a real press does to where it is and whether it shows.
class KeyboardFocus {
 public:
  KeyboardFocus(const Targets& targets, bool& shown, int& position)
      : targets_(targets), shown_(shown), position_(position) {}

  // What a key asks of the input round it.
  struct Action {
    // The outline showed or moved: `repair` (surface pixels, may be empty)
    // is where it was.
    bool outline_changed = false;
    PixelRect repair{};
    // A press and a release of the button at `at`.
    bool click = false;
    FocusPoint at{};
  };

  Action OnKey(FocusKey key, const KeyContext& context) {
    Action action;
    if (context.pausing) return action;
    if (!shown_) {
      // A key held through a click that hid the focus keeps repeating:
      // only a new press shows it again.
      if (context.repeat) return action;
      // The key that shows the focus does nothing else: it neither moves it nor clicks, even if it
      // is the activation key.
      shown_ = true;
      action.outline_changed = true;
      return action;
    }
    const int before = position_;
    switch (key) {
      case FocusKey::kNext:
        position_ = (position_ + 1) % targets_.size();
        break;
      case FocusKey::kPrevious:
        // The size is added first because % would give a negative result below 0: from 0 among 5
        // targets, 4 % 5 is 4, the last.
        position_ = (position_ + targets_.size() - 1) % targets_.size();
        break;
      case FocusKey::kLeft:
      case FocusKey::kRight:
      case FocusKey::kUp:
      case FocusKey::kDown:
      case FocusKey::kActivate: {
        // A target whose keys click others: ← its `back`, → and the
        // activation its `on`.
        const Target& t = targets_.At(position_);
        const int other = key == FocusKey::kLeft                                  ? t.back
                          : key == FocusKey::kRight || key == FocusKey::kActivate ? t.on
                                                                                  : -1;
        if (key != FocusKey::kActivate && other < 0) {
          position_ = ArrowMove(targets_, position_, key);
          break;
        }
        // Only clicks are held back here; a repeating arrow or Next key still moves the focus. One
        // long key press thus gives one click, and none is mixed into a real press under way.
        if (context.pointer_held || context.repeat) return action;
        action.click = true;
        if (other < 0) {
          action.at = ActivationPoint(targets_, position_);
        } else {
          // `back` and `on` index the areas directly, while ActivationPoint takes a position in
          // the focus order, so the middle is worked out here.
          const Target& a = targets_.areas[static_cast<std::size_t>(other)];
          action.at = {(a.x_lo + a.x_hi) / 2, (a.y_lo + a.y_hi) / 2};
        }
        return action;
      }
    }
    if (position_ != before) {
      action.outline_changed = true;
      action.repair = OutlineBounds(targets_, before);
    }
    return action;
  }

  // Hides the focus; true when it was shown.
  bool OnPointerPress() {
    const bool was = shown_;
    shown_ = false;
    return was;
  }

 private:
  const Targets& targets_;
  bool& shown_;
  int& position_;
};

}  // namespace

bool KeyboardInput::OnKey(FocusKey key, const KeyContext& context) {
  const KeyboardFocus::Action a = KeyboardFocus(targets_, shown_, position_).OnKey(key, context);
  if (a.outline_changed) {
    // Both the old place and the new need repainting. When the focus has only just appeared,
    // a.repair is empty and adds nothing.
    stale_ = Union(Union(stale_, a.repair), OutlineBounds(targets_, position_));
  }
  if (!a.click) return false;
  FeedClick(a.at);
  return true;
}

void KeyboardInput::FeedClick(FocusPoint at) {
  // A click goes in whole or not at all: a press queued without its release would leave the button
  // down.
  if (fed_count_ + 2 > kFedCapacity) return;
  for (const int down : {1, 0}) {
    fed_[static_cast<std::size_t>((fed_first_ + fed_count_) % kFedCapacity)] = {down, at};
    ++fed_count_;
  }
}

std::optional<KeyboardInput::FedButton> KeyboardInput::TakeFed() {
  if (fed_count_ == 0) return std::nullopt;
  const FedButton b = fed_[static_cast<std::size_t>(fed_first_)];
  fed_first_ = (fed_first_ + 1) % kFedCapacity;
  --fed_count_;
  return b;
}

// Gives the queue's next entry in the form of a real pointer's, its position turned into window
// pixels; with nothing queued the three outputs stay untouched.
bool KeyboardInput::TakeFedInto(const ScaledPlacement& at, int& button, int& x, int& y) {
  const std::optional<FedButton> b = TakeFed();
  if (!b) return false;
  button = b->down;
  const FocusPoint w = WindowPixelOf(b->at, at);
  x = w.x;
  y = w.y;
  return true;
}

bool KeyboardInput::Hide() {
  if (!KeyboardFocus(targets_, shown_, position_).OnPointerPress()) return false;
  stale_ = Union(stale_, OutlineBounds(targets_, position_));
  return true;
}

void KeyboardInput::DropQueuedClicks() {
  // Entries go in as press and release, so a release at the front means that its press was already
  // taken. It has to stay, or the button would seem held; everything behind it goes.
  const bool release_due = fed_count_ > 0 && fed_[static_cast<std::size_t>(fed_first_)].down == 0;
  fed_count_ = release_due ? 1 : 0;
}

void KeyboardInput::SetTargets(const Targets& targets) {
  // A copy, since targets_ is replaced below while the old area is still needed for the
  // comparison.
  const Target was = targets_.At(position_);
  if (shown_) stale_ = Union(stale_, OutlineBounds(targets_, position_));
  targets_ = targets.areas.empty() ? CubeTargets() : targets;
  position_ = targets_.first;
  for (int i = 0; i < targets_.size(); ++i) {
    const Target& t = targets_.At(i);
    // The focus stays on a target that has the same area in both sets, whatever its place in the
    // order; otherwise it goes to the new set's `first`.
    if (t.x_lo == was.x_lo && t.x_hi == was.x_hi && t.y_lo == was.y_lo && t.y_hi == was.y_hi) {
      position_ = i;
    }
  }
  // Marked again although it was marked above: the first call covered the outline's old place,
  // this one covers the new.
  if (shown_) stale_ = Union(stale_, OutlineBounds(targets_, position_));
}

PixelRect KeyboardInput::TakeStale() {
  const PixelRect r = stale_;
  stale_ = {};
  return r;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  // An empty rectangle must not take part in the minimum and maximum, where its coordinates could
  // stretch the result.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

FocusPoint WindowPixelOf(FocusPoint surface, const ScaledPlacement& at) {
  const WindowPixel w = WindowPixelUnder(at, surface.x, surface.y);
  return {w.x, w.y};
}

}  // namespace cubenet
