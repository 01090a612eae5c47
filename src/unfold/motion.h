#pragma once

// Points and rigid motions in space, shared by the unfolding of the cube and
// the folding of laid squares.

#include <array>

#include "unfold/unfold.h"

namespace cubenet {

inline Point3 operator+(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3 operator-(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 operator*(double k, Point3 a) { return {k * a.x, k * a.y, k * a.z}; }
inline double Dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point3 Cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A turn and a move: p goes to m p + t.
struct Motion {
  std::array<std::array<double, 3>, 3> m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Point3 t{0, 0, 0};

  Point3 Turned(Point3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
  }
  Point3 operator()(Point3 p) const { return Turned(p) + t; }
  // This motion after `inner`.
  Motion After(const Motion& inner) const {
    Motion out;
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t c = 0; c < 3; ++c) {
        out.m[r][c] = m[r][0] * inner.m[0][c] + m[r][1] * inner.m[1][c] + m[r][2] * inner.m[2][c];
      }
    }
    out.t = (*this)(inner.t);
    return out;
  }
};

// The turn by `turn` about the line through `at` along the unit vector k.
inline Motion TurnAbout(Point3 at, Point3 k, Turn turn) {
  // Rodrigues: v cos + (k x v) sin + k (k . v)(1 - cos), as a matrix.
  const double c = turn.cos, s = turn.sin, u = 1 - c;
  Motion r;
  r.m = {{{c + k.x * k.x * u, k.x * k.y * u - k.z * s, k.x * k.z * u + k.y * s},
          {k.y * k.x * u + k.z * s, c + k.y * k.y * u, k.y * k.z * u - k.x * s},
          {k.z * k.x * u - k.y * s, k.z * k.y * u + k.x * s, c + k.z * k.z * u}}};
  r.t = at - r.Turned(at);
  return r;
}

}  // namespace cubenet
