// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry of one square sea: a cell index is row x size + column. Every rule that walks
// neighbours goes through these helpers, so that a step off the edge of a row never wraps into
// the next row.
#pragma once

namespace nf::sea {

inline int Column(int index, int size) {
  return index % size;
}
inline int Row(int index, int size) {
  return index / size;
}
inline bool InsideXY(int x, int y, int size) {
  return x >= 0 && y >= 0 && x < size && y < size;
}
inline bool InsideIndex(int index, int size) {
  return index >= 0 && index < size * size;
}
inline int IndexOf(int x, int y, int size) {
  return y * size + x;
}

// Calls visit(index) for every cell of the 3 x 3 block centred on `index` that lies inside the
// sea, row by row from the row above to the row below, each row from left to right.
template <class Visit>
void ForEachAround(int index, int size, Visit&& visit) {
  if (!InsideIndex(index, size)) return;
  const int x0 = Column(index, size);
  const int y0 = Row(index, size);
  for (int y = y0 - 1; y <= y0 + 1; ++y)
    for (int x = x0 - 1; x <= x0 + 1; ++x)
      if (InsideXY(x, y, size)) visit(IndexOf(x, y, size));
}

}  // namespace nf::sea
