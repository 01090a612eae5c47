#pragma once

// Keyboard play for every host: a focus over the fourteen targets of the
// click loop, moved by Tab, Shift+Tab and the arrow keys, and activated by
// Space or Enter as a click on it. Portable: no window system here.
//
// What a host calls: it maps its key presses to FocusKey (Tab kNext,
// Shift+Tab kPrevious, the arrows, Space and either Enter kActivate) and
// hands them to HostScreen::OnKey, which keeps a KeyboardInput and does the
// rest: a key queues a press and a release at the target's activation
// point, fed to the click loop before the platform's events; a real press
// hides the focus; a pause drops the queued clicks; the outline's old and
// new places are presented again, and the outline is drawn over the
// picture with OutlineBoxes. The host draws those boxes where it presents.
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
// pointer press hides it again; the next key shows it where it was. The
// auto-repeat of a key held down (through a click, or from before the
// window opened) never shows it: only a new press does.

#include <array>
#include <optional>

#include "screen/palette.h"
#include "screen/scaling.h"
#include "screen/surface.h"
#include "screen/targets.h"

namespace cubenet {

enum class FocusKey { kNext, kPrevious, kLeft, kRight, kUp, kDown, kActivate };

inline constexpr int kFocusTargets = 14;

// The focus order, as indices into kHitAreas (0 End, n the marker of edge n,
// 13 OK).
inline constexpr std::array<int, kFocusTargets> kFocusOrder = {8, 5, 6, 7,  3,  4,  12,
                                                               1, 2, 9, 10, 11, 13, 0};

// The targets above as a table: kHitAreas in kFocusOrder, 終わり only from
// inside for a finger. Another mode's screen gives its own table
// (Screen::UseTargets); what is said here of the focus order and the arrows
// holds for every table, Tab walking its order from the first target.
const Targets& CubeTargets();

struct FocusPoint {
  int x, y;
};

// The surface pixel that activating the target at focus position `position`
// clicks: the middle of its hit area, strictly inside it.
FocusPoint ActivationPoint(const Targets& targets, int position);
inline FocusPoint ActivationPoint(int position) { return ActivationPoint(CubeTargets(), position); }

// The focus position reached from `position` by an arrow key (kLeft, kRight,
// kUp or kDown); `position` itself when there is no target that way.
int ArrowMove(const Targets& targets, int position, FocusKey arrow);
inline int ArrowMove(int position, FocusKey arrow) {
  return ArrowMove(CubeTargets(), position, arrow);
}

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
PixelRect OutlineBounds(const Targets& targets, int position);
inline PixelRect OutlineBounds(int position) { return OutlineBounds(CubeTargets(), position); }

// One filled rectangle of window pixels.
struct OutlineBox {
  int x, y, w, h;
  Rgb colour;
};

// The filled rectangles that draw the outline at `position` in window pixels
// for the surface placed at `at`: four per ring, outermost ring first, each
// ring on the window pixels that show its surface pixels (SurfacePointAt),
// so `at.scale` window pixels wide at a whole scale. Between whole scales a
// ring is one or two window pixels wide (none, where the picture is smaller
// than the surface and no window pixel shows it); a box may then be empty.
std::array<OutlineBox, 4 * kOutlineRings> OutlineBoxes(const Targets& targets, int position,
                                                       const ScaledPlacement& at);
inline std::array<OutlineBox, 4 * kOutlineRings> OutlineBoxes(int position,
                                                              const ScaledPlacement& at) {
  return OutlineBoxes(CubeTargets(), position, at);
}

// What the host knows about the moment a key comes.
struct KeyContext {
  bool pausing = false;       // inside Screen::Pause
  bool pointer_held = false;  // the real pointer button is down
  bool repeat = false;        // the keyboard's auto-repeat
};

// The keyboard input round the focus: the focus itself (whether it shows
// and where), the presses and releases that activations feed the click
// loop, and the surface pixels where the outline was and that must be
// presented again.
class KeyboardInput {
 public:
  // A press (down 1) or release (down 0) of the button at surface pixel `at`.
  struct FedButton {
    int down;
    FocusPoint at;
  };

  // Takes a key: the first one (any FocusKey) only shows the focus; Tab,
  // Shift+Tab and the arrows move it; an activation queues a press and a
  // release at ActivationPoint(position()), except on auto-repeat or while
  // the real button is held. In a pause keys do nothing. When the outline
  // moved or showed, the old and new outline areas join stale(). True when
  // the key queued a press and a release.
  bool OnKey(FocusKey key, const KeyContext& context);
  // Queues a press and a release of the button at surface pixel `at`, as an
  // activation does: how a lifted finger clicks its target (touch.h).
  void FeedClick(FocusPoint at);
  // The next fed press or release, one a call, so that the click loop sees
  // every one; none when nothing is queued.
  std::optional<FedButton> TakeFed();
  // TakeFed into a host's pointer state: `button` becomes its down, and
  // (`x`, `y`) its WindowPixelOf for the surface placed at `at`. False, and
  // nothing changed, when nothing is queued.
  bool TakeFedInto(const ScaledPlacement& at, int& button, int& x, int& y);
  // Hides the focus, and its outline's area joins stale(); true when the
  // outline was shown. A real press of the pointer button does so, and so
  // does the window's losing the keyboard.
  bool Hide();
  bool OnPointerPress() { return Hide(); }
  // At the start of a pause: drops the queued clicks, all but a release
  // whose press the click loop has taken already, so the button is never
  // left held.
  void DropQueuedClicks();
  // The targets that the focus moves over from now on (at first the
  // cube's): the focus stays on the target it is on when the new table has
  // one with the same hit area, else it goes to the table's `first`; where
  // its outline was and is joins stale() when it shows.
  void SetTargets(const Targets& targets);
  const Targets& targets() const { return targets_; }

  // Surface pixels to present again though the surface did not change.
  const PixelRect& stale() const { return stale_; }
  // stale(), emptied.
  PixelRect TakeStale();

  bool shown() const { return shown_; }
  // The focused target as a position in the targets' order.
  int position() const { return position_; }

 private:
  Targets targets_ = CubeTargets();
  bool shown_ = false;
  int position_ = 0;
  // The fed presses and releases, oldest first, in a ring of fixed size:
  // clicks beyond what it holds (keys pressed faster than the program
  // takes them, 32 clicks ahead) are dropped.
  static constexpr int kFedCapacity = 64;
  std::array<FedButton, kFedCapacity> fed_{};
  int fed_first_ = 0, fed_count_ = 0;
  PixelRect stale_{};
};

// The smallest rectangle that holds both; an empty one adds nothing.
PixelRect Union(const PixelRect& a, const PixelRect& b);

// The middle window pixel of surface pixel `surface` for the surface placed
// at `at` (WindowPixelUnder): where a fed button acts, as a real click there
// would.
FocusPoint WindowPixelOf(FocusPoint surface, const ScaledPlacement& at);

}  // namespace cubenet
