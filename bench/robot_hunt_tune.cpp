// SPDX-License-Identifier: GPL-3.0-or-later
// Tunes Admiral's hunting weights offline with common random numbers: every candidate sinks the
// same fleets, laid by the game's own generator, with the same seed for its tie-breaking draws,
// and the difference between two candidates is taken fleet by fleet. That takes out what the
// fleets themselves add to the noise, though not the way two games part after their first
// different shot. Never tune on the robot benchmark's seeds; the default seeds here lie far
// from them.
//
//   robot_hunt_tune [--fleets N] [--seed S] [--procs P] REFERENCE [CANDIDATE...]
//   robot_hunt_tune [--fleets N] [--seed S] [--procs P] --search KEY:STEP[,KEY:STEP...] START
//   robot_hunt_tune [--fleets N] [--seed S] --phases CANDIDATE
//
// A candidate is a list of weights, e.g. `ring=3,prior=0.5,fades=1`, over Admiral's defaults
// (keys: density, ring, single, prior, fades, edge, open, parity, across, budget, excl, rounds,
// norm), or `hard` for the Hard level. The first form prints each candidate's mean and its
// difference from the reference with one standard error. The second runs a coordinate search from
// START: each weight is moved up and down by its step, the best move that gains more than two
// standard errors is kept, and when no move does, every step is halved. The third tells where one
// candidate's misses go.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "robot_match.h"
#include "rules/robot_levels.h"

namespace {

using namespace nf;

constexpr int kSize = 10;

struct Fleet {
  std::vector<int> owner;  // ship index per cell, -1 for water
  std::vector<std::vector<int>> ships;
};

struct Candidate {
  std::string text;
  bool hard = false;
  HuntWeights weights;
};

bool Set(HuntWeights& w, const std::string& key, double value) {
  if (key == "density")
    w.density = value;
  else if (key == "ring")
    w.ring = value;
  else if (key == "single")
    w.singleRing = value;
  else if (key == "prior")
    w.prior = value;
  else if (key == "fades")
    w.priorFades = value != 0;
  else if (key == "edge")
    w.edge = value;
  else if (key == "open")
    w.openAround = value;
  else if (key == "parity")
    w.parity = value != 0;
  else if (key == "budget")
    w.fleetBudget = static_cast<long long>(value);
  else if (key == "across")
    w.across = value;
  else if (key == "excl")
    w.exclusion = static_cast<int>(value);
  else if (key == "rounds")
    w.rounds = static_cast<int>(value);
  else if (key == "norm")
    w.normalise = value != 0;
  else
    return false;
  return true;
}

double Get(const HuntWeights& w, const std::string& key) {
  if (key == "density") return w.density;
  if (key == "ring") return w.ring;
  if (key == "single") return w.singleRing;
  if (key == "prior") return w.prior;
  if (key == "fades") return w.priorFades;
  if (key == "edge") return w.edge;
  if (key == "open") return w.openAround;
  if (key == "parity") return w.parity;
  if (key == "excl") return w.exclusion;
  if (key == "across") return w.across;
  if (key == "budget") return static_cast<double>(w.fleetBudget);
  if (key == "rounds") return w.rounds;
  if (key == "norm") return w.normalise;
  return 0;
}

std::string Text(const HuntWeights& w) {
  std::ostringstream out;
  out << "density=" << w.density << ",ring=" << w.ring << ",single=" << w.singleRing
      << ",prior=" << w.prior << ",fades=" << w.priorFades << ",edge=" << w.edge
      << ",open=" << w.openAround << ",parity=" << w.parity << ",across=" << w.across
      << ",budget=" << w.fleetBudget << ",excl=" << w.exclusion << ",rounds=" << w.rounds
      << ",norm=" << w.normalise;
  return out.str();
}

Candidate Parse(const std::string& text) {
  Candidate c;
  c.text = text;
  if (text == "hard") {
    c.hard = true;
    return c;
  }
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item.empty() || item == "admiral") continue;
    const auto eq = item.find('=');
    if (eq == std::string::npos ||
        !Set(c.weights, item.substr(0, eq), std::atof(item.substr(eq + 1).c_str()))) {
      std::fprintf(stderr, "unknown weight: %s\n", item.c_str());
      std::exit(2);
    }
  }
  return c;
}

std::vector<Fleet> LayFleets(int count, std::uint64_t seed) {
  CoreController& core = bench::RobotMatch(2, RobotLevel::Admiral, seed);
  auto& sea = *core.gameState->dataField[1];
  std::vector<Fleet> fleets(count);
  for (int f = 0; f < count; ++f) {
    platform::Random::Seed(seed + static_cast<std::uint64_t>(f));
    sea.shipslist = core.shipsController->MakeShips();
    core.shipsController->RandomStateAllShips(sea);
    Fleet& fleet = fleets[f];
    fleet.owner.assign(kSize * kSize, -1);
    for (const auto& ship : sea.shipslist) {
      fleet.ships.emplace_back();
      for (const auto& deck : ship.decks) {
        fleet.owner[deck.index] = static_cast<int>(fleet.ships.size()) - 1;
        fleet.ships.back().push_back(deck.index);
      }
    }
  }
  return fleets;
}

// Where one game's shots went, for --phases.
struct Tally {
  double huntNextToShip = 0, huntAlone = 0, finishing = 0;
  // From the moment single decks alone are afloat: shots, misses, and the open cells then.
  double singlesShots = 0, singlesMisses = 0, singlesOpen = 0, singlesGames = 0;
};

// The shots `c` takes to sink `fleet`, the sea shown as the game shows it: hits as wounded decks,
// a sunk ship's decks and its ring once it sinks.
int Play(const Fleet& fleet, const Candidate& c, std::uint64_t tieSeed, Tally* tally = nullptr) {
  platform::Random::Seed(tieSeed);
  SeaView view;
  view.size = kSize;
  view.marks.assign(kSize * kSize, SeaView::open);
  std::vector<int> life;
  for (const auto& ship : fleet.ships) life.push_back(static_cast<int>(ship.size()));
  int shots = 0, afloat = static_cast<int>(life.size());
  while (afloat > 0) {
    view.afloat.clear();
    for (std::size_t s = 0; s < life.size(); ++s)
      if (life[s] > 0) view.afloat.push_back(static_cast<int>(fleet.ships[s].size()));
    const int cell = c.hard ? HardRobotCell(view, false) : AdmiralRobotCell(view, c.weights);
    if (cell < 0 || view.marks[cell] != SeaView::open) return -1;
    ++shots;
    const int ship = fleet.owner[cell];
    if (tally) {
      bool singles = true, wounded = false;
      for (int l : view.afloat) singles = singles && l == 1;
      for (int m : view.marks) wounded = wounded || m == SeaView::wounded;
      if (singles) {
        tally->singlesShots += 1;
        tally->singlesMisses += ship < 0;
      }
      if (ship < 0 && wounded) tally->finishing += 1;
      if (ship < 0 && !wounded) {
        bool near = false;
        const int r = cell / kSize, col = cell % kSize;
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            const int nr = r + dr, nc = col + dc;
            if (nr >= 0 && nr < kSize && nc >= 0 && nc < kSize && fleet.owner[nr * kSize + nc] >= 0)
              near = true;
          }
        (near ? tally->huntNextToShip : tally->huntAlone) += 1;
      }
    }
    if (ship < 0) {
      view.marks[cell] = SeaView::miss;
      continue;
    }
    view.marks[cell] = SeaView::wounded;
    if (--life[ship] > 0) continue;
    --afloat;
    if (tally) {
      bool singles = afloat > 0;
      for (std::size_t s = 0; s < life.size(); ++s)
        singles = singles && (life[s] == 0 || fleet.ships[s].size() == 1);
      bool before = fleet.ships[ship].size() == 1;
      for (std::size_t s = 0; s < life.size() && before; ++s)
        before = life[s] == 0 || fleet.ships[s].size() == 1;
      // The first time single decks alone are left (the ship just sunk was a bigger one).
      if (singles && !before) {
        tally->singlesGames += 1;
        int open = 0;
        for (int m : view.marks) open += m == SeaView::open;
        // The sunk ship's ring is marked below; count what stays open after it.
        for (int d : fleet.ships[ship]) {
          const int r = d / kSize, col = d % kSize;
          for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
              const int nr = r + dr, nc = col + dc;
              if (nr >= 0 && nr < kSize && nc >= 0 && nc < kSize &&
                  view.marks[nr * kSize + nc] == SeaView::open)
                --open;
            }
        }
        tally->singlesOpen += open;
      }
    }
    for (int d : fleet.ships[ship]) view.marks[d] = SeaView::sunk;
    for (int d : fleet.ships[ship]) {
      const int r = d / kSize, col = d % kSize;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int nr = r + dr, nc = col + dc;
          if (nr < 0 || nr >= kSize || nc < 0 || nc >= kSize) continue;
          auto& mark = view.marks[nr * kSize + nc];
          if (mark == SeaView::open) mark = SeaView::miss;
        }
    }
  }
  return shots;
}

// shots[candidate][fleet], the fleets shared out over `procs` processes.
std::vector<std::vector<int>> Evaluate(const std::vector<Fleet>& fleets,
                                       const std::vector<Candidate>& candidates, int procs,
                                       std::uint64_t seed) {
  const int n = static_cast<int>(fleets.size());
  const int k = static_cast<int>(candidates.size());
  std::vector<std::vector<int>> shots(k, std::vector<int>(n, 0));
  std::vector<int> fds;
  std::vector<pid_t> pids;
  for (int p = 0; p < procs; ++p) {
    int fd[2];
    if (pipe(fd) != 0) std::exit(3);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fd[0]);
      std::vector<int> out;
      for (int f = p; f < n; f += procs)
        for (int c = 0; c < k; ++c)
          out.push_back(Play(fleets[f], candidates[c], seed * 7919 + 1000003ULL * f));
      const char* data = reinterpret_cast<const char*>(out.data());
      std::size_t left = out.size() * sizeof(int);
      while (left > 0) {
        const ssize_t wrote = write(fd[1], data, left);
        if (wrote <= 0) _exit(4);
        data += wrote;
        left -= static_cast<std::size_t>(wrote);
      }
      _exit(0);
    }
    close(fd[1]);
    fds.push_back(fd[0]);
    pids.push_back(pid);
  }
  for (int p = 0; p < procs; ++p) {
    std::vector<int> in;
    for (int f = p; f < n; f += procs) in.resize(in.size() + k);
    char* data = reinterpret_cast<char*>(in.data());
    std::size_t left = in.size() * sizeof(int);
    while (left > 0) {
      const ssize_t got = read(fds[p], data, left);
      if (got <= 0) std::exit(5);
      data += got;
      left -= static_cast<std::size_t>(got);
    }
    close(fds[p]);
    waitpid(pids[p], nullptr, 0);
    std::size_t i = 0;
    for (int f = p; f < n; f += procs)
      for (int c = 0; c < k; ++c) shots[c][f] = in[i++];
  }
  return shots;
}

struct Compared {
  double mean = 0;
  double diff = 0;
  double error = 0;
  int refused = 0;
};

Compared Compare(const std::vector<int>& shots, const std::vector<int>& reference) {
  Compared out;
  double sum = 0, d1 = 0, d2 = 0;
  int n = 0;
  for (std::size_t f = 0; f < shots.size(); ++f) {
    if (shots[f] < 0 || reference[f] < 0) {
      ++out.refused;
      continue;
    }
    sum += shots[f];
    const double d = shots[f] - reference[f];
    d1 += d;
    d2 += d * d;
    ++n;
  }
  if (n == 0) return out;
  out.mean = sum / n;
  out.diff = d1 / n;
  out.error = n > 1 ? std::sqrt((d2 / n - out.diff * out.diff) / (n - 1)) : 0;
  return out;
}

void Search(const std::vector<Fleet>& fleets, Candidate start, const std::string& step_list,
            int procs, std::uint64_t seed) {
  std::map<std::string, double> steps;
  std::vector<std::string> keys;
  std::stringstream in(step_list);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto colon = item.find(':');
    const std::string key = item.substr(0, colon);
    HuntWeights probe;
    if (colon == std::string::npos || !Set(probe, key, 0)) {
      std::fprintf(stderr, "bad step: %s\n", item.c_str());
      std::exit(2);
    }
    keys.push_back(key);
    steps[key] = std::atof(item.substr(colon + 1).c_str());
  }
  Candidate best = start;
  for (int round = 0; round < 40; ++round) {
    std::vector<Candidate> tried = {best};
    for (const auto& key : keys) {
      if (steps[key] <= 0) continue;
      for (int sign : {-1, 1}) {
        Candidate c = best;
        Set(c.weights, key, Get(c.weights, key) + sign * steps[key]);
        c.text = key + (sign > 0 ? "+" : "-");
        tried.push_back(c);
      }
    }
    if (tried.size() == 1) break;
    const auto shots = Evaluate(fleets, tried, procs, seed);
    int pick = 0;
    double pickDiff = 0;
    for (std::size_t c = 1; c < tried.size(); ++c) {
      const Compared r = Compare(shots[c], shots[0]);
      std::printf("  %-10s %s  %.4f  %+.4f ± %.4f\n", tried[c].text.c_str(),
                  Text(tried[c].weights).c_str(), r.mean, r.diff, r.error);
      if (r.diff < -2 * r.error && r.diff < pickDiff) {
        pick = static_cast<int>(c);
        pickDiff = r.diff;
      }
    }
    const Compared here = Compare(shots[0], shots[0]);
    if (pick == 0) {
      // Nothing gained: finer steps for every weight.
      bool any = false;
      for (auto& [key, step] : steps) {
        step /= 2;
        any = any || step > 1e-3;
      }
      std::printf("round %d: %s  %.4f  (steps halved)\n", round, Text(best.weights).c_str(),
                  here.mean);
      std::fflush(stdout);
      if (!any) break;
      continue;
    }
    best = tried[pick];
    std::printf("round %d: %s moved, %+.4f\n", round, best.text.c_str(), pickDiff);
    std::fflush(stdout);
  }
  std::printf("best: %s\n", Text(best.weights).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int count = 40000, procs = 4;
  std::uint64_t seed = 3000000;
  std::string search;
  bool phases = false;
  std::vector<Candidate> candidates;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fleets" && i + 1 < argc)
      count = std::atoi(argv[++i]);
    else if (arg == "--seed" && i + 1 < argc)
      seed = std::strtoull(argv[++i], nullptr, 10);
    else if (arg == "--procs" && i + 1 < argc)
      procs = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--phases")
      phases = true;
    else if (arg == "--search" && i + 1 < argc)
      search = argv[++i];
    else
      candidates.push_back(Parse(arg));
  }
  if (candidates.empty()) candidates.push_back(Parse("admiral"));
  const auto fleets = LayFleets(count, seed);
  std::printf("%d fleets, seeds %llu up, %d processes\n", count,
              static_cast<unsigned long long>(seed), procs);
  if (phases) {
    Tally t;
    double total = 0;
    for (int f = 0; f < count; ++f)
      total += Play(fleets[f], candidates[0], seed * 7919 + 1000003ULL * f, &t);
    const double n = count;
    std::printf(
        "%s: %.3f shots; misses hunting next to a ship %.3f, hunting next to none %.3f, "
        "finishing %.3f; single decks alone in %.1f%% of games, from %.1f open cells: "
        "%.2f shots, %.2f misses\n",
        candidates[0].text.c_str(), total / n, t.huntNextToShip / n, t.huntAlone / n,
        t.finishing / n, 100 * t.singlesGames / n, t.singlesOpen / std::max(1.0, t.singlesGames),
        t.singlesShots / std::max(1.0, t.singlesGames),
        t.singlesMisses / std::max(1.0, t.singlesGames));
    return 0;
  }
  if (!search.empty()) {
    Search(fleets, candidates[0], search, procs, seed);
    return 0;
  }
  const auto shots = Evaluate(fleets, candidates, procs, seed);
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const Compared r = Compare(shots[c], shots[0]);
    std::printf("%-40s %.4f  %+.4f ± %.4f%s\n", candidates[c].text.c_str(), r.mean, r.diff, r.error,
                r.refused ? "  (refused fleets!)" : "");
  }
  return 0;
}
