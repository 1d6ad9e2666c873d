// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/robot_levels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>

#include "core/data_field.h"
#include "platform/random.h"
#include "rules/placement_prior.h"

namespace nf {

namespace {

// A straight run of `length` cells from `start`, along the row (direct 0) or the column.
struct Placement {
  int start = 0;
  int length = 0;
  int direct = 0;
};

class Board {
 public:
  explicit Board(const SeaView& view) : view_(view), size_(view.size) {
    const int cells = size_ * size_;
    blocked_.assign(cells, 0);
    for (int c = 0; c < cells; ++c) {
      const int mark = At(c);
      if (mark == SeaView::miss || mark == SeaView::sunk) blocked_[c] = 1;
      if (mark == SeaView::wounded) wounded_.push_back(c);
      // No ship touches a sunk one, not even at a corner.
      if (mark == SeaView::sunk) ForRing(c, [&](int n) { blocked_[n] = 1; });
    }
  }

  int Size() const { return size_; }
  int At(int c) const {
    return c < static_cast<int>(view_.marks.size()) ? view_.marks[c] : int{SeaView::miss};
  }
  bool Open(int c) const { return At(c) == SeaView::open; }
  const std::vector<int>& Wounded() const { return wounded_; }

  int CellOf(const Placement& p, int i) const {
    return p.direct == 0 ? p.start + i : p.start + i * size_;
  }

  // Every placement of a ship of `length` over cells that may still hold a deck; with `through`
  // >= 0 only those covering that cell. A placement is also refused when a wounded deck outside it
  // touches it: that deck's ship would touch this one.
  template <typename F>
  void ForPlacements(int length, int through, F&& fn) const {
    for (int direct = 0; direct < (length == 1 ? 1 : 2); ++direct) {
      for (int row = 0; row < size_; ++row) {
        for (int col = 0; col < size_; ++col) {
          if ((direct == 0 ? col : row) + length > size_) continue;
          const Placement p{row * size_ + col, length, direct};
          if (Fits(p, through)) fn(p);
        }
      }
    }
  }

  bool Fits(const Placement& p, int through) const {
    bool covers = through < 0;
    int woundedIn = 0;
    for (int i = 0; i < p.length; ++i) {
      const int c = CellOf(p, i);
      if (blocked_[c]) return false;
      if (c == through) covers = true;
      if (At(c) == SeaView::wounded) ++woundedIn;
    }
    if (!covers) return false;
    // Hunting (no cell named) means a ship apart from every wounded one.
    if (through < 0 && woundedIn > 0) return false;
    for (int w : wounded_)
      if (!Covers(p, w) && Touches(p, w)) return false;
    return true;
  }

  bool Covers(const Placement& p, int c) const {
    const int r = c / size_, col = c % size_;
    const int r0 = p.start / size_, c0 = p.start % size_;
    if (p.direct == 0) return r == r0 && col >= c0 && col < c0 + p.length;
    return col == c0 && r >= r0 && r < r0 + p.length;
  }

  // True when cell `c` lies in the ring around placement `p` (next to it, corners included).
  bool Touches(const Placement& p, int c) const {
    const int r = c / size_, col = c % size_;
    const int r0 = p.start / size_, c0 = p.start % size_;
    const int r1 = p.direct == 0 ? r0 : r0 + p.length - 1;
    const int c1 = p.direct == 0 ? c0 + p.length - 1 : c0;
    return r >= r0 - 1 && r <= r1 + 1 && col >= c0 - 1 && col <= c1 + 1;
  }

  template <typename F>
  void ForRing(int c, F&& fn) const {
    const int r = c / size_, col = c % size_;
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        const int nr = r + dr, nc = col + dc;
        if ((dr || dc) && nr >= 0 && nr < size_ && nc >= 0 && nc < size_) fn(nr * size_ + nc);
      }
  }

 private:
  const SeaView& view_;
  int size_;
  std::vector<unsigned char> blocked_;
  std::vector<int> wounded_;
};

// How many ships of each deck count are afloat, indexed by deck count.
std::vector<int> CountByLength(const std::vector<int>& afloat) {
  std::vector<int> count;
  for (int length : afloat) {
    if (length <= 0) continue;
    if (length >= static_cast<int>(count.size())) count.resize(length + 1, 0);
    ++count[length];
  }
  return count;
}

std::vector<int> SingleShipDensity(const Board& board, const SeaView& view) {
  const int size = board.Size();
  std::vector<int> density(size * size, 0);
  const auto count = CountByLength(view.afloat);
  // While a ship is wounded, only placements through its first wounded deck count: the robot
  // finishes that ship before it hunts again.
  const int through = board.Wounded().empty() ? -1 : board.Wounded().front();
  for (int length = 1; length < static_cast<int>(count.size()); ++length) {
    if (!count[length]) continue;
    board.ForPlacements(length, through, [&](const Placement& p) {
      for (int i = 0; i < p.length; ++i) {
        const int c = board.CellOf(p, i);
        if (board.Open(c)) density[c] += count[length];
      }
    });
  }
  return density;
}

// Whole-fleet counting for the end of a hunt: every way to lay all the ships still afloat at
// once, apart from each other and covering every wounded deck. Gives up (false) when the ways
// are too many to count within a decision's time.
class FleetCount {
 public:
  FleetCount(const Board& board, const SeaView& view) : board_(board) {
    lengths_ = view.afloat;
    std::sort(lengths_.rbegin(), lengths_.rend());
    options_.resize(lengths_.size());
    for (std::size_t i = 0; i < lengths_.size(); ++i)
      board.ForPlacements(lengths_[i], -1, [&](const Placement& p) { options_[i].push_back(p); });
    // A ship through a wounded deck is also a choice for it.
    for (std::size_t i = 0; i < lengths_.size(); ++i)
      for (int w : board.Wounded())
        board.ForPlacements(lengths_[i], w, [&](const Placement& p) {
          for (const auto& q : options_[i])
            if (q.start == p.start && q.direct == p.direct) return;
          options_[i].push_back(p);
        });
  }

  bool Run(std::vector<long long>& density, long long budget) {
    double product = 1;
    for (const auto& o : options_) product *= static_cast<double>(o.size());
    if (product > static_cast<double>(budget)) return false;
    density.assign(board_.Size() * board_.Size(), 0);
    chosen_.clear();
    Place(0, density);
    return leaves_ > 0;
  }

 private:
  void Place(std::size_t i, std::vector<long long>& density) {
    if (i == lengths_.size()) {
      for (int w : board_.Wounded()) {
        bool covered = false;
        for (const auto& p : chosen_) covered = covered || board_.Covers(p, w);
        if (!covered) return;
      }
      ++leaves_;
      for (const auto& p : chosen_)
        for (int k = 0; k < p.length; ++k) {
          const int c = board_.CellOf(p, k);
          if (board_.Open(c)) ++density[c];
        }
      return;
    }
    for (const auto& p : options_[i]) {
      // Ships of equal length are laid in increasing order, so each fleet is counted once.
      if (i > 0 && lengths_[i] == lengths_[i - 1] && Key(p) <= Key(chosen_.back())) continue;
      bool apart = true;
      for (const auto& q : chosen_)
        for (int k = 0; k < p.length && apart; ++k) apart = !board_.Touches(q, board_.CellOf(p, k));
      if (!apart) continue;
      chosen_.push_back(p);
      Place(i + 1, density);
      chosen_.pop_back();
    }
  }

  static int Key(const Placement& p) { return p.start * 2 + p.direct; }

  const Board& board_;
  std::vector<int> lengths_;
  std::vector<std::vector<Placement>> options_;
  std::vector<Placement> chosen_;
  long long leaves_ = 0;
};

// The end of a hunt once only single-deckers are afloat. The game lays its fleet ship by ship in
// fleet order, longest first, each uniformly over the places the ships before it leave, so the
// single-deckers come last: once the bigger ships are known, a set of single-deckers is as likely
// as the sum, over the orders they could have been laid in, of the product of 1 / (cells left free
// for each). This weighs every set of `unknown` cells the sea still allows and gives each open
// cell its share; a set that leaves more room for later ships (a cell in a corner, beside a sunk
// ship's ring) is less likely than whole-fleet counting would make it. Empty when the sets are
// more than `budget`.
std::vector<double> SingleDeckerChances(const Board& board, const std::vector<int>& legal,
                                        int unknown, double budget) {
  const int size = board.Size();
  const int cells = size * size;
  using Bits = std::bitset<128>;  // the game's seas are 10 x 10
  if (cells > static_cast<int>(Bits().size()) || unknown <= 0) return {};
  const auto sunk = [&](int c) { return board.At(c) == SeaView::sunk; };
  // Where the game could lay a single-decker after the bigger ships, and the single-deckers
  // already sunk (a sunk cell with no sunk neighbour).
  Bits free;
  for (int c = 0; c < cells; ++c) free.set(c);
  std::vector<int> known;
  for (int c = 0; c < cells; ++c) {
    if (!sunk(c)) continue;
    bool lone = true;
    board.ForRing(c, [&](int n) { lone = lone && !sunk(n); });
    if (lone) {
      known.push_back(c);
      continue;
    }
    free.reset(c);
    board.ForRing(c, [&](int n) { free.reset(n); });
  }
  const int decks = static_cast<int>(known.size()) + unknown;
  if (decks > 8) return {};
  // What a single-decker at each cell takes from the cells left for the later ones.
  std::vector<Bits> takes(cells);
  for (int c = 0; c < cells; ++c) {
    takes[c].set(c);
    board.ForRing(c, [&](int n) { takes[c].set(n); });
    takes[c] &= free;
  }
  std::vector<int> open;
  for (int c = 0; c < cells; ++c)
    if (legal[c]) open.push_back(c);
  double sets = 1;
  for (int i = 0; i < unknown; ++i) sets = sets * (static_cast<double>(open.size()) - i) / (i + 1);
  if (sets > budget) return {};

  const double room = static_cast<double>(free.count());
  if (room <= 0) return {};
  std::vector<double> chance(cells, 0);
  std::vector<int> fleet = known;
  std::vector<Bits> taken(1u << decks);
  std::vector<double> share(1u << decks);
  // The weight of the whole set in `fleet`, summed over the orders its decks could have been laid
  // in: ways(mask) is the sum over the orders of the decks in `mask` of the product of
  // 1 / (cells left free for each), and share(mask) is ways(mask) / (cells the decks in `mask`
  // leave free), the term a deck laid after them adds.
  const auto weigh = [&]() {
    const unsigned all = (1u << decks) - 1;
    share[0] = 1 / room;
    double ways = 0;
    for (unsigned mask = 1; mask <= all; ++mask) {
      const unsigned low = mask & (~mask + 1);
      taken[mask] = taken[mask & ~low] | takes[fleet[std::countr_zero(low)]];
      ways = 0;
      for (int x = 0; x < decks; ++x)
        if (mask >> x & 1) ways += share[mask & ~(1u << x)];
      const double left = room - static_cast<double>(taken[mask].count());
      share[mask] = left > 0 ? ways / left : 0;
    }
    for (int i = static_cast<int>(known.size()); i < decks; ++i) chance[fleet[i]] += ways;
  };
  const auto lay = [&](auto&& self, std::size_t from) -> void {
    if (static_cast<int>(fleet.size()) == decks) {
      weigh();
      return;
    }
    for (std::size_t i = from; i < open.size(); ++i) {
      bool apart = true;
      for (std::size_t k = known.size(); k < fleet.size() && apart; ++k)
        apart = !takes[fleet[k]].test(open[i]);
      if (!apart) continue;
      fleet.push_back(open[i]);
      self(self, i + 1);
      fleet.pop_back();
    }
  };
  lay(lay, 0);
  return chance;
}

// The highest-scoring open cell among those `allowed` lets through, a tie drawn at random.
template <typename T, typename Allowed>
int Densest(const Board& board, const std::vector<T>& density, Allowed&& allowed) {
  T best = 0;
  std::vector<int> ties;
  for (int c = 0; c < static_cast<int>(density.size()); ++c) {
    if (!board.Open(c) || !allowed(c) || density[c] <= 0) continue;
    if (density[c] > best) {
      best = density[c];
      ties.clear();
    }
    if (density[c] == best) ties.push_back(c);
  }
  if (ties.empty()) return -1;
  return ties[platform::Random::Range(0, static_cast<int>(ties.size()))];
}

int AnyOpen(const Board& board) {
  std::vector<int> open;
  for (int c = 0; c < board.Size() * board.Size(); ++c)
    if (board.Open(c)) open.push_back(c);
  if (open.empty()) return -1;
  return open[platform::Random::Range(0, static_cast<int>(open.size()))];
}

}  // namespace

std::vector<int> PlacementDensity(const SeaView& view) {
  const Board board(view);
  return SingleShipDensity(board, view);
}

int EasyRobotCell(const SeaView& view) {
  // The knowledge view already shows the ring of a sunk ship as misses; a sunk ship's ring is
  // also ruled out here for a view that does not.
  std::vector<unsigned char> ruled(view.marks.size(), 0);
  const Board board(view);
  std::vector<int> open;
  for (int c = 0; c < board.Size() * board.Size(); ++c) {
    if (board.At(c) == SeaView::sunk) board.ForRing(c, [&](int n) { ruled[n] = 1; });
  }
  for (int c = 0; c < board.Size() * board.Size(); ++c)
    if (board.Open(c) && !ruled[c]) open.push_back(c);
  if (open.empty()) return -1;
  return open[platform::Random::Range(0, static_cast<int>(open.size()))];
}

// Admiral's shot once only single-deckers are afloat: the cell most likely to hold one, by how the
// game lays its fleet. While more than one is left, a hit also shows its ring as empty for free,
// so each cell still open next to it adds a tenth to the cell's worth.
int SingleDeckerCell(const Board& board, const SeaView& view) {
  const int size = board.Size();
  std::vector<int> legal(size * size, 0);
  board.ForPlacements(1, -1, [&](const Placement& p) { legal[p.start] = 1; });
  const int left = static_cast<int>(view.afloat.size());
  // Past a few thousand sets the chances are all but even; each cell then counts as one.
  auto chance = SingleDeckerChances(board, legal, left, 5000);
  if (chance.empty()) chance.assign(legal.begin(), legal.end());
  std::vector<double> worth(size * size, 0);
  for (int c = 0; c < size * size; ++c) {
    if (!legal[c]) continue;
    int around = 0;
    board.ForRing(c, [&](int n) { around += legal[n]; });
    worth[c] = chance[c] * (left > 1 ? 1 + 0.1 * around : 1);
  }
  return Densest(board, worth, [](int) { return true; });
}

namespace {

// A placement with the weight the hunt gives it.
struct Weighed {
  Placement p;
  double weight;
};

// Ships keep apart, which counting one ship at a time ignores: a placement is worth less where
// the other ships would likely be in its way. Each round weighs every placement by the chance
// that each other ship lies clear of it (its cells and its ring), from the weights of the round
// before. With `exclusion` 1 only the ships the generator lays before it stand in its way (the
// longer ones, and on average half of those of its own length); with 2 every other ship does.
void Exclude(int size, const std::vector<int>& count, const HuntWeights& w,
             std::vector<std::vector<Weighed>>& placements) {
  const int lengths = static_cast<int>(placements.size());
  // Sums of weights over start cells, per length and direction, as inclusive 2D prefix sums.
  const int stride = size + 1;
  std::vector<std::array<std::vector<double>, 2>> sums(lengths);
  std::vector<double> total(lengths, 0);
  std::vector<std::vector<double>> bases(lengths);
  for (int l = 1; l < lengths; ++l)
    for (const auto& q : placements[l]) bases[l].push_back(q.weight);
  auto rect = [&](const std::vector<double>& s, int r0, int c0, int r1, int c1) {
    r0 = std::max(r0, 0);
    c0 = std::max(c0, 0);
    r1 = std::min(r1, size - 1);
    c1 = std::min(c1, size - 1);
    if (r0 > r1 || c0 > c1) return 0.0;
    return s[(r1 + 1) * stride + c1 + 1] - s[r0 * stride + c1 + 1] - s[(r1 + 1) * stride + c0] +
           s[r0 * stride + c0];
  };
  for (int round = 0; round < w.rounds; ++round) {
    for (int l = 1; l < lengths; ++l) {
      total[l] = 0;
      for (auto& s : sums[l]) s.assign(stride * stride, 0.0);
      for (const auto& q : placements[l]) {
        const int r = q.p.start / size, c = q.p.start % size;
        sums[l][q.p.direct][(r + 1) * stride + c + 1] += q.weight;
        total[l] += q.weight;
      }
      for (auto& s : sums[l])
        for (int r = 1; r <= size; ++r)
          for (int c = 1; c <= size; ++c)
            s[r * stride + c] +=
                s[(r - 1) * stride + c] + s[r * stride + c - 1] - s[(r - 1) * stride + c - 1];
    }
    for (int l = 1; l < lengths; ++l) {
      for (std::size_t i = 0; i < placements[l].size(); ++i) {
        auto& q = placements[l][i];
        const int r0 = q.p.start / size, c0 = q.p.start % size;
        const int r1 = q.p.direct == 0 ? r0 : r0 + l - 1;
        const int c1 = q.p.direct == 0 ? c0 + l - 1 : c0;
        // The block a ship in the way would reach into: the placement and its ring.
        const int R0 = r0 - 1, R1 = r1 + 1, C0 = c0 - 1, C1 = c1 + 1;
        double factor = 1;
        for (int o = 1; o < lengths; ++o) {
          if (total[o] <= 0) continue;
          double ships = o == l ? count[o] - 1 : count[o];
          if (w.exclusion == 1 && o < l) ships = 0;
          if (w.exclusion == 1 && o == l) ships /= 2;
          if (ships <= 0) continue;
          // Starts of a ship of length o whose cells reach into the block, across and down.
          double inWay = rect(sums[o][0], R0, C0 - o + 1, R1, C1);
          if (o > 1) inWay += rect(sums[o][1], R0 - o + 1, C0, R1, C1);
          const double clear = std::max(0.0, 1 - inWay / total[o]);
          factor *= std::pow(clear, ships);
        }
        q.weight = bases[l][i] * factor;
      }
    }
  }
}

// Admiral's hunting score for every open cell a ship could still cover, from the weights; the
// best of them, a tie drawn at random, or -1.
int HuntCell(const Board& board, const SeaView& view, const HuntWeights& w) {
  const int size = board.Size();
  const int cells = size * size;
  const auto count = CountByLength(view.afloat);
  // The generator's lean applies to the sea it was measured on, and fades with the decks of the
  // bigger ships still hidden: once they are found, the small ones are spread evenly over the
  // room they left.
  const bool priorSea = w.prior != 0 && size == kPlacementPriorSize;
  std::vector<double> fade(count.size(), 1.0);
  if (priorSea && w.priorFades) {
    for (int length = 1; length < static_cast<int>(count.size()); ++length) {
      int hidden = 0, fleet = 0;
      for (int l : view.afloat) hidden += l > length ? l : 0;
      for (int l : kFleetDecks) fleet += l > length ? l : 0;
      fade[length] = fleet > 0 ? std::min(1.0, static_cast<double>(hidden) / fleet) : 0.0;
    }
  }
  // Every placement of every length afloat, with its weight.
  std::vector<std::vector<Weighed>> placements(count.size());
  for (int length = 1; length < static_cast<int>(count.size()); ++length) {
    if (!count[length]) continue;
    const bool weighed = priorSea && length < static_cast<int>(kPlacementPrior.size());
    const double lean = w.prior * fade[length];
    board.ForPlacements(length, -1, [&](const Placement& p) {
      double weight = 1;
      if (weighed) weight *= 1 + lean * (kPlacementPrior[length][p.direct][p.start] - 1);
      placements[length].push_back({p, weight});
    });
  }
  if (w.exclusion > 0) Exclude(size, count, w, placements);
  std::vector<double> density(cells, 0), ring(cells, 0), singleRing(cells, 0);
  // Placements of ships of two decks or more through the cell, along its row and its column.
  std::vector<double> along(cells, 0), down(cells, 0);
  auto addRing = [&](std::vector<double>& to, int r, int c, double weight) {
    if (r < 0 || r >= size || c < 0 || c >= size) return;
    const int cell = r * size + c;
    if (board.Open(cell)) to[cell] += weight;
  };
  for (int length = 1; length < static_cast<int>(count.size()); ++length) {
    if (placements[length].empty()) continue;
    auto& toRing = length == 1 ? singleRing : ring;
    // Each ship's placements as its chances (they add up to one ship), or as plain counts.
    double scale = count[length];
    if (w.normalise) {
      double total = 0;
      for (const auto& q : placements[length]) total += q.weight;
      scale = total > 0 ? 100.0 * count[length] / total : 0;
    }
    for (const auto& [p, unit] : placements[length]) {
      const double weight = unit * scale;
      for (int i = 0; i < p.length; ++i) {
        const int c = board.CellOf(p, i);
        if (!board.Open(c)) continue;
        density[c] += weight;
        if (length > 1) (p.direct == 0 ? along : down)[c] += weight;
      }
      // The ship spans rows r0..r1 and columns c0..c1; its ring is the frame around that.
      const int r0 = p.start / size, c0 = p.start % size;
      const int r1 = p.direct == 0 ? r0 : r0 + length - 1;
      const int c1 = p.direct == 0 ? c0 + length - 1 : c0;
      for (int c = c0 - 1; c <= c1 + 1; ++c) {
        addRing(toRing, r0 - 1, c, weight);
        addRing(toRing, r1 + 1, c, weight);
      }
      for (int r = r0; r <= r1; ++r) {
        addRing(toRing, r, c0 - 1, weight);
        addRing(toRing, r, c1 + 1, weight);
      }
    }
  }
  const double top = *std::max_element(density.begin(), density.end());
  if (top <= 0) return -1;
  double best = 0;
  std::vector<int> ties;
  for (int c = 0; c < cells; ++c) {
    if (!board.Open(c) || density[c] <= 0) continue;
    double score = (w.density * density[c] - w.ring * ring[c] - w.singleRing * singleRing[c] -
                    w.across * std::min(along[c], down[c])) /
                   top;
    if (w.edge != 0) {
      const int r = c / size, col = c % size;
      score += w.edge * ((r == 0) + (r == size - 1) + (col == 0) + (col == size - 1));
    }
    if (w.openAround != 0) {
      int open = 0;
      board.ForRing(c, [&](int n) { open += board.Open(n); });
      score += w.openAround * open / 8.0;
    }
    // Cells alike by the sea's symmetry must tie, and the weighing sums them in different orders:
    // what lies below a hundred-millionth is rounding.
    score = std::round(score * 1e8) / 1e8;
    if (ties.empty() || score > best) {
      best = score;
      ties.clear();
    }
    if (score == best) ties.push_back(c);
  }
  return ties[platform::Random::Range(0, static_cast<int>(ties.size()))];
}

int RobotCell(const SeaView& view, const HuntWeights* hunt) {
  const bool admiral = hunt != nullptr;
  const Board board(view);
  const bool singleDeckersOnly =
      !view.afloat.empty() &&
      std::all_of(view.afloat.begin(), view.afloat.end(), [](int length) { return length == 1; });
  if (admiral && singleDeckersOnly && board.Wounded().empty()) {
    const int cell = SingleDeckerCell(board, view);
    if (cell >= 0) return cell;
  }
  if (admiral && board.Wounded().empty() && hunt->fleetBudget > 0) {
    FleetCount fleets(board, view);
    std::vector<long long> exact;
    if (fleets.Run(exact, hunt->fleetBudget)) {
      const int cell = Densest(board, exact, [](int) { return true; });
      if (cell >= 0) return cell;
    }
  }
  const auto density = SingleShipDensity(board, view);
  int cell = -1;
  if (admiral && board.Wounded().empty() && hunt->parity) {
    // While hunting, the smallest ship afloat always covers a cell of one colour when the sea is
    // coloured in stripes of its length: fire on that colour only.
    int least = 0;
    for (int length : view.afloat)
      if (length > 0 && (least == 0 || length < least)) least = length;
    if (least >= 2) {
      const int size = board.Size();
      cell = Densest(board, density, [&](int c) { return (c / size + c % size) % least == 0; });
    }
  }
  // Every deck is hit in the end whatever the order; what a hunt can save is misses. A miss next
  // to a ship is the one shown for free once that ship sinks, so a cell likely to lie next to a
  // ship rather than under one is worth less.
  if (cell < 0 && admiral && board.Wounded().empty()) cell = HuntCell(board, view, *hunt);
  if (cell < 0) cell = Densest(board, density, [](int) { return true; });
  // Nothing the fleet could still cover: any open cell.
  return cell >= 0 ? cell : AnyOpen(board);
}

}  // namespace

int HardRobotCell(const SeaView& view, bool admiral) {
  static const HuntWeights kAdmiral;
  return RobotCell(view, admiral ? &kAdmiral : nullptr);
}

int AdmiralRobotCell(const SeaView& view, const HuntWeights& weights) {
  return RobotCell(view, &weights);
}

}  // namespace nf
