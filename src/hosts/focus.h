#pragma once

// Keyboard play for every host: a focus over the fourteen targets of the
// click loop, moved by Tab, Shift+Tab and the arrow keys, and activated by
// Space or Enter as a click on it. Portable: no window system here; each host
// maps its key events onto KeyboardFocus and draws the outline.
//
// How a host uses it:
//   1. Keep one KeyboardFocus for the window's life.
//   2. On a key press that the host maps to a FocusKey (Tab -> kNext,
//      Shift+Tab -> kPrevious, arrows -> kLeft, kRight, kUp, kDown; Space,
//      Return and keypad Enter -> kActivate), call
//      OnKey(key, {pausing, pointer_held, repeat}) and do what the Action
//      says:
//        - outline_changed: repair the window where the old outline lay
//          (present that surface rectangle again, `repair`, in surface
//          pixels) and draw the outline of the focused target over the
//          presented picture with OutlineBoxes(position(), placement);
//        - click: feed the puzzle a press and then a release of the pointer
//          button at surface pixel `at`, through the same pointer state that
//          ButtonDown, PointerX and PointerY report, each seen by one poll of
//          the click loop (queue the two so neither is lost).
//      `pausing` is true while the host runs Screen::Pause: keys are then
//      taken in and dropped, as clicks are. `pointer_held` is true while the
//      real pointer button is down: a key never clicks in the middle of a
//      real click. `repeat` is true for the keyboard's auto-repeat: moves
//      repeat, activations do not.
//   3. On every real press of the pointer button (never the fed ones), call
//      OnPointerPress(); when it returns true, repair the outline's area
//      (OutlineBounds(position())) so the outline is gone.
//   4. Whenever the whole window is presented again (resize, expose, full
//      screen), draw the outline again on top if shown().
// KeyboardInput, below, keeps the focus with the queue of fed presses and
// releases and the rectangle to repair, so that a host only maps its keys,
// places the fed button in its window and draws.
//
// The focus order is the cube's markers in reading order, top to bottom and
// left to right by marker centre (edges 8, 5, 6, 7, 3, 4, 12, 1, 2, 9, 10,
// 11), then OK, then 終わり: the learner walks through what can be cut, then
// reaches the button that submits, and the button that ends the program
// comes last, so that it is never the first or the next thing a stray Tab
// lands on. Tab goes forward, Shift+Tab back, both wrapping round.
//
// An arrow key moves to the nearest target in its direction: the candidates
// are the targets whose centre lies strictly in that half-plane of the
// focused target's centre (for Right: a greater x), and the nearest is the
// one with the least (distance along the arrow) + 3 x (distance across it),
// which favours targets in line with the arrow over ones off to the side;
// ties go to the earlier one in the focus order. With no candidate the focus
// stays. Every target can be reached from every other by arrows alone.
//
// The focus is hidden until the first key press. That first press (any
// FocusKey) only shows the focus, where it last was (at first, edge 8), and
// neither moves nor clicks: a stray key can never cut, submit or end. A real
// pointer press hides it again; the next key shows it where it was.

#include <array>
#include <deque>
#include <optional>

#include "screen/palette.h"
#include "screen/scaling.h"
#include "screen/surface.h"

namespace cubenet {

enum class FocusKey { kNext, kPrevious, kLeft, kRight, kUp, kDown, kActivate };

inline constexpr int kFocusTargets = 14;

// The focus order, as indices into kHitAreas (0 End, n the marker of edge n,
// 13 OK).
inline constexpr std::array<int, kFocusTargets> kFocusOrder = {8, 5, 6, 7,  3,  4,  12,
                                                               1, 2, 9, 10, 11, 13, 0};

struct FocusPoint {
  int x, y;
};

// The surface pixel that activating the target at focus position `position`
// clicks: the middle of its hit area, strictly inside it.
FocusPoint ActivationPoint(int position);

// The focus position reached from `position` by an arrow key (kLeft, kRight,
// kUp or kDown); `position` itself when there is no target that way.
int ArrowMove(int position, FocusKey arrow);

// The outline: four rings one surface pixel wide each round the target's
// hit area (its bounds included), from the outside in dark, bright, bright,
// dark: a bright band two pixels wide that shows on black and on the shaded
// face, and dark lines that part it from the white buttons and markers. Its
// colours are none of the picture's.
inline constexpr int kOutlineRings = 4;
inline constexpr Rgb kOutlineDark{0, 0, 0};
inline constexpr Rgb kOutlineBright{0, 255, 255};
inline constexpr std::array<Rgb, kOutlineRings> kOutlineColours = {kOutlineDark, kOutlineBright,
                                                                   kOutlineBright, kOutlineDark};

// The surface rectangle (corners included) that the outline at `position`
// covers, its outermost ring on the border.
PixelRect OutlineBounds(int position);

// One filled rectangle of window pixels.
struct OutlineBox {
  int x, y, w, h;
  Rgb colour;
};

// The filled rectangles that draw the outline at `position` in window pixels
// for the surface placed at `at`: four per ring, outermost ring first, each
// ring `at.scale` window pixels wide.
std::array<OutlineBox, 4 * kOutlineRings> OutlineBoxes(int position, const ScaledPlacement& at);

// What the host knows about the moment a key comes.
struct KeyContext {
  bool pausing = false;       // inside Screen::Pause
  bool pointer_held = false;  // the real pointer button is down
  bool repeat = false;        // the keyboard's auto-repeat
};

class KeyboardFocus {
 public:
  // What a key asks the host to do.
  struct Action {
    // Redraw the outline: present `repair` (surface pixels, may be empty)
    // again, then draw the outline at position() on top.
    bool outline_changed = false;
    PixelRect repair{};
    // Feed a press and a release of the pointer button at `at`.
    bool click = false;
    FocusPoint at{};
  };

  Action OnKey(FocusKey key, const KeyContext& context);
  // A real press of the pointer button: hides the focus. True when it was
  // shown, so the host must repair OutlineBounds(position()).
  bool OnPointerPress();

  bool shown() const { return shown_; }
  // The focused target as a position in kFocusOrder.
  int position() const { return position_; }
  // The focused target as an index into kHitAreas.
  int area() const { return kFocusOrder[static_cast<std::size_t>(position_)]; }

 private:
  bool shown_ = false;
  int position_ = 0;
};

// A host's keyboard input round the focus: the focus itself, the press and
// release that an activation feeds the click loop, and the surface pixels
// where the outline was and that must be presented again. The host maps its
// keys to FocusKey, draws the outline, and turns a fed button's surface pixel
// into a pointer position of its own with WindowPixelOf.
class KeyboardInput {
 public:
  // A press (down 1) or release (down 0) of the button at surface pixel `at`.
  struct FedButton {
    int down;
    FocusPoint at;
  };

  // Takes a key. When the outline moved or showed, the old and new outline
  // areas join stale(). True when the key queued a press and a release.
  bool OnKey(FocusKey key, const KeyContext& context);
  // The next fed press or release, one a call, so that the click loop sees
  // every one; none when nothing is queued.
  std::optional<FedButton> TakeFed();
  // TakeFed into a host's pointer state: `button` becomes its down, and
  // (`x`, `y`) its WindowPixelOf for the surface placed at `at`. False, and
  // nothing changed, when nothing is queued.
  bool TakeFedInto(const ScaledPlacement& at, int& button, int& x, int& y);
  // A real press of the pointer button: hides the focus, and its outline's
  // area joins stale(). True when the outline was shown.
  bool OnPointerPress();
  // At the start of a pause: drops the queued clicks, all but a release
  // whose press the click loop has taken already, so the button is never
  // left held.
  void DropQueuedClicks();

  // Surface pixels to present again though the surface did not change.
  const PixelRect& stale() const { return stale_; }
  // stale(), emptied.
  PixelRect TakeStale();

  const KeyboardFocus& focus() const { return focus_; }

 private:
  KeyboardFocus focus_;
  std::deque<FedButton> fed_;
  PixelRect stale_{};
};

// The smallest rectangle that holds both; an empty one adds nothing.
PixelRect Union(const PixelRect& a, const PixelRect& b);

// The middle window pixel of surface pixel `surface` for the surface placed
// at `at`: where a fed button acts, as a real click there would.
FocusPoint WindowPixelOf(FocusPoint surface, const ScaledPlacement& at);

}  // namespace cubenet
