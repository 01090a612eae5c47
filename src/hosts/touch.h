#pragma once

// Touch play for every host that can tell a finger from a mouse: a finger
// need not land inside a target's small hit area. Portable: no window system
// here; each host maps its touch events onto TouchInput, feeds the clicks it
// returns to the click loop, and copies the loupe's pixels over the picture.
//
// How a touch behaves:
//   - Press. The first finger chooses the target (the twelve markers and OK)
//     whose hit area is nearest the touch point, within a reach that the
//     host gives in window pixels (about 7 mm). 終わり is chosen only when
//     the touch lies inside its box, for an accidental end loses the run.
//   - While held, a loupe shows the area round the finger magnified at least
//     twice, where the finger does not cover it (above it, or beside it near
//     the top edge), with the chosen target outlined as the keyboard focus
//     outlines it. Moving the finger chooses again.
//   - Lift. The chosen target is clicked in the middle of its hit area
//     (ActivationPoint), through the presses and releases that keys feed;
//     a lift with nothing chosen does nothing.
//   - A finger that goes down in a pause, while the real button is held, or
//     while another finger is held, is ignored to its lift; a pause that
//     begins while a finger is held takes it back (Cancel). So a touch does
//     nothing in a pause, as a click does.
//   - The mouse and the pen keep the exact hit areas: they never come here.
//
// Nearest, exactly: a touch at window pixel (wx, wy) stands for the middle
// of that pixel. When the surface pixel under it lies inside a hit area, as
// a click there would, that target is chosen. Otherwise the distance to a
// target is the Euclidean distance, in window pixels, from the touch point
// to the rectangle of window pixels that show its hit area's inside (the
// surface pixels that a click hits); the nearest target within the reach is
// chosen, ties going to the earlier in the click loop's order (edges 1 to 12,
// then OK); 終わり takes part only from inside. The arithmetic is exact.
//
// How a host uses it:
//   1. Keep one TouchInput for the window's life, next to the KeyboardInput.
//   2. On each touch event pass the finger's id, its window pixel, the
//      TouchView (where the picture lies, the window's size, the reach) and
//      the TouchContext (in a pause, the real button held):
//        - OnPress: when it returns true the finger is taken; hide the
//          keyboard focus as a real press does (KeyboardInput::OnPointerPress).
//        - OnMove.
//        - OnLift: when it returns a point, KeyboardInput::FeedClick(point).
//        - OnCancel, when the platform takes a touch back.
//      Call Cancel() at the start of every pause, and OnView(view) when the
//      window or the picture's place changes while a finger is held. While
//      held() the real button counts as held for the keys (KeyContext's
//      pointer_held): a key never clicks in the middle of a touch.
//   3. Whenever stale() is not empty, present those window pixels again as
//      if no loupe had been there (black, and the picture's pixels over it:
//      SurfaceRectUnder), then take it (TakeStale). Whenever a loupe is
//      shown (loupe().dest not empty), render it with RenderLoupe after each
//      present of the picture, over the window pixels at loupe().dest, never
//      into the surface. When the finger lifts the window is then exactly
//      what the mouse would have left.

#include <array>
#include <cstdint>
#include <optional>

#include "hosts/focus.h"
#include "screen/palette.h"
#include "screen/scaling.h"
#include "screen/surface.h"

namespace cubenet {

// 7 mm at 96 pixels an inch, the CSS inch.
inline constexpr int kDefaultTouchReach = 26;

// What a host tells about its window with each touch event.
struct TouchView {
  ScaledPlacement picture;
  int window_w = kSurfaceWidth, window_h = kSurfaceHeight;
  // How far from a target's hit area a touch still chooses it, in window
  // pixels (about 7 mm: 26 CSS pixels on the page).
  int reach = kDefaultTouchReach;
};

// 7 mm in window pixels on a screen of `dpi` window pixels an inch, rounded
// down (26 at 96, as 26 CSS pixels are 7 mm at the CSS inch); at least 1,
// and 26 where the screen tells no usable figure.
int TouchReachOf(double dpi);

// A finger's place as a platform tells it, `at` from 0 to 1 along a side of
// `size` window pixels, as the window pixel it lies in: clamped to the
// side's pixels, and 0 for a side of none (a window of no size) or a place
// that is no number.
int FingerPixel(float at, int size);

// No target: a touch too far from every one.
inline constexpr int kNoTarget = -1;

// The target that a touch at window pixel (wx, wy) chooses, as a position
// in the targets' focus order, or kNoTarget. The same holds for every
// table of targets: the areas of its inside_only targets (終わり) count only
// from inside, and ties go to the earlier in its click loop's order.
int AimAt(const Targets& targets, const TouchView& view, int wx, int wy);
inline int AimAt(const TouchView& view, int wx, int wy) {
  return AimAt(CubeTargets(), view, wx, wy);
}

// The loupe: the surface pixels `source` (they may reach past the surface's
// edges, where the loupe shows black as the window does) drawn each as a
// `magnification` x `magnification` block of window pixels, inside a border
// of four rings `ring` window pixels wide each, from the outside in dark,
// bright, bright, dark: a bright band that shows on black and on the
// picture, parted from both by dark lines. `dest` is the window rectangle
// it covers, border included, inside the window; empty when the window has
// no room for it.
struct Loupe {
  PixelRect source;
  PixelRect dest;
  int magnification = 2;
  int ring = 1;
};

inline constexpr int kLoupeRings = 4;
inline constexpr Rgb kLoupeDark{0, 0, 0};
inline constexpr Rgb kLoupeBright{255, 255, 255};

// Where the loupe of a finger at window pixel (wx, wy) goes. The
// magnification is the least whole number of window pixels per surface
// pixel that is at least twice the picture's scale across and down; each
// ring is reach / 26 window pixels wide (at least 1). The source is
// centred on the surface pixel under the finger and reaches 1.75 x reach
// of the picture's window pixels to each side and 1.25 x reach up and
// down, less where the window is too small. The loupe goes above the
// finger, its bottom edge a reach above it and its middle over the finger
// as far as the window's sides allow; where that would leave the window at
// the top, beside the finger, a reach away on the side where the window is
// wider, its middle level with the finger as far as the top and bottom
// allow; clamped into the window where even that does not fit.
Loupe PlaceLoupe(const TouchView& view, int wx, int wy);

// The window pixel values that a loupe is drawn with besides the palette's:
// its border's dark and bright, and the focus outline's dark and bright.
enum LoupeInk { kInkBorderDark, kInkBorderBright, kInkOutlineDark, kInkOutlineBright, kLoupeInks };
inline constexpr std::array<Rgb, kLoupeInks> kLoupeInkColours = {kLoupeDark, kLoupeBright,
                                                                 kOutlineDark, kOutlineBright};
using LoupeInks = std::array<std::uint32_t, kLoupeInks>;

// The inks as a host's pixel values, `map` taking an Rgb to one.
template <class Map>
LoupeInks LoupeInksOf(Map map) {
  LoupeInks inks{};
  for (std::size_t i = 0; i < inks.size(); ++i) inks[i] = map(kLoupeInkColours[i]);
  return inks;
}

// Draws the loupe into `target`, a block of window pixels whose top left is
// the window pixel at loupe.dest's top left and that holds at least
// loupe.dest's width and height: the surface's pixels through `lut` (black,
// lut[0], off the surface), the focus outline's four rings round the target
// at focus position `chosen` in the outline's inks (none for kNoTarget), and
// the border.
void RenderLoupe(const Loupe& loupe, const std::uint8_t* pixels, const Targets& targets, int chosen,
                 const PixelLut& lut, const LoupeInks& inks, const PixelTarget& target);
inline void RenderLoupe(const Loupe& loupe, const std::uint8_t* pixels, int chosen,
                        const PixelLut& lut, const LoupeInks& inks, const PixelTarget& target) {
  RenderLoupe(loupe, pixels, CubeTargets(), chosen, lut, inks, target);
}
// The same, for any block of window pixels whose top left is window pixel
// (block_x, block_y): draws the part of the loupe that lies in it, and
// leaves the rest of the block alone.
void RenderLoupe(const Loupe& loupe, const std::uint8_t* pixels, const Targets& targets, int chosen,
                 const PixelLut& lut, const LoupeInks& inks, const PixelTarget& block, int block_x,
                 int block_y);

// What the host knows about the moment a touch comes.
struct TouchContext {
  bool pausing = false;       // inside Screen::Pause
  bool pointer_held = false;  // the real pointer button is down
};

class TouchInput {
 public:
  // A finger touched down at window pixel (wx, wy). It is taken when no
  // finger is held, outside a pause and with the real button up; it then
  // chooses, and the loupe shows. True when it was taken.
  bool OnPress(std::int64_t finger, int wx, int wy, const TouchView& view,
               const TouchContext& context);
  // The held finger moved: it chooses again and the loupe follows. Other
  // fingers' moves do nothing.
  void OnMove(std::int64_t finger, int wx, int wy, const TouchView& view);
  // The held finger lifted at (wx, wy): it chooses there a last time, and
  // the loupe goes. The surface pixel to click, the middle of the chosen
  // target's hit area; none when nothing is chosen, in a pause, or for
  // another finger.
  std::optional<FocusPoint> OnLift(std::int64_t finger, int wx, int wy, const TouchView& view,
                                   const TouchContext& context);
  // The platform took the finger back: the loupe goes and nothing is
  // clicked.
  void OnCancel(std::int64_t finger);
  // Takes back the held finger, if any (at the start of a pause).
  void Cancel();
  // The window or the picture changed while a finger is held: it chooses
  // again where it is, and the loupe is placed anew.
  void OnView(const TouchView& view);
  // The targets that a finger chooses among from now on (at first the
  // cube's); a held finger chooses again among them.
  void SetTargets(const Targets& targets);
  const Targets& targets() const { return targets_; }

  bool held() const { return held_; }
  // The chosen target as a position in the targets' focus order, or kNoTarget.
  int chosen() const { return chosen_; }
  // The loupe shown; its dest is empty when none is.
  const Loupe& loupe() const { return loupe_; }
  // Window pixels to present again though the surface did not change: where
  // the loupe was and where it now is.
  const PixelRect& stale() const { return stale_; }
  // stale(), emptied.
  PixelRect TakeStale();

 private:
  // Chooses and places the loupe for the held finger at (wx, wy); marks
  // stale what changed.
  void Follow(int wx, int wy, const TouchView& view);
  // Lets go of the held finger; the loupe's area becomes stale.
  void Release();

  Targets targets_ = CubeTargets();
  bool held_ = false;
  std::int64_t finger_ = 0;
  int x_ = 0, y_ = 0;
  TouchView view_{};
  int chosen_ = kNoTarget;
  Loupe loupe_{};
  PixelRect stale_{};
};

}  // namespace cubenet
