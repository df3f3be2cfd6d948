// Checks the hint on every colouring against a breadth-first table of all distances, and prints its costs.
//
//   hint_benchmark [THREADS]
//
// The table is built by the game's own turns (each turned back as three clockwise turns), independently
// of the solver's bit tricks; it takes 63 MB and a few seconds on all cores. Then every one of the
// 63,063,000 colourings is hinted and timed: the number of turns must be the table's, and the hinted
// turn must lead to a board one turn closer.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "game/board_rules.h"
#include "game/hint_solver.h"

namespace {

using Clock = std::chrono::steady_clock;

// Arrangements of the remaining tiles, by how many of each colour remain: (n1 + n2 + n3 + n4)! / (n1! n2! n3! n4!).
struct Arrangements {
  std::array<uint32_t, 625> count{};
  Arrangements() {
    for (int a = 0; a < 5; ++a)
      for (int b = 0; b < 5; ++b)
        for (int c = 0; c < 5; ++c)
          for (int d = 0; d < 5; ++d) {
            double n = 1;
            int k = 0;
            for (int m : {a, b, c, d})
              for (int i = 1; i <= m; ++i) n = n * ++k / i;
            count[size_t(Key(a, b, c, d))] = uint32_t(std::llround(n));
          }
  }
  static int Key(int a, int b, int c, int d) { return ((a * 5 + b) * 5 + c) * 5 + d; }
  uint32_t Of(const int n[4]) const { return count[size_t(Key(n[0], n[1], n[2], n[3]))]; }
};
const Arrangements kArrangements;
constexpr uint32_t kColourings = 63063000;

// The cells in the order of their index digits: (1,1) ... (1,4), (2,1) ... (4,4).
uint32_t IndexOf(const Board& board) {
  int left[4] = {4, 4, 4, 4};
  uint32_t index = 0;
  for (int k = 0; k < 16; ++k) {
    const int colour = board[size_t(k / 4 + 1)][size_t(k % 4 + 1)] - 1;
    for (int smaller = 0; smaller < colour; ++smaller) {
      if (left[smaller] == 0) continue;
      --left[smaller];
      index += kArrangements.Of(left);
      ++left[smaller];
    }
    --left[colour];
  }
  return index;
}

Board BoardOf(uint32_t index) {
  Board board{};
  int left[4] = {4, 4, 4, 4};
  for (int k = 0; k < 16; ++k) {
    for (int colour = 0; colour < 4; ++colour) {
      if (left[colour] == 0) continue;
      --left[colour];
      const uint32_t below = kArrangements.Of(left);
      if (index < below) {
        board[size_t(k / 4 + 1)][size_t(k % 4 + 1)] = colour + 1;
        break;
      }
      index -= below;
      ++left[colour];
    }
  }
  return board;
}

Board Turned(Board board, int32_t wheel, int times) {
  for (int i = 0; i < times; ++i) {
    if (wheel == kWheelCentre) board_rules::RotateCentre(board);
    else board_rules::RotateRow(board, wheel);
  }
  return board;
}

template <typename Body>
void OnAllThreads(unsigned threads, Body body) {
  std::vector<std::thread> running;
  for (unsigned t = 0; t < threads; ++t)
    running.emplace_back([=] {
      const uint32_t from = uint32_t(uint64_t(kColourings) * t / threads);
      const uint32_t to = uint32_t(uint64_t(kColourings) * (t + 1) / threads);
      body(from, to);
    });
  for (auto& t : running) t.join();
}

// Distances to the solved board over all colourings, breadth first from it.
std::vector<uint8_t> DistanceTable(unsigned threads) {
  constexpr uint8_t kUnseen = 0xFF;
  std::vector<uint8_t> table(kColourings, kUnseen);
  table[IndexOf(board_rules::InitialState().board)] = 0;
  for (uint8_t depth = 0;; ++depth) {
    std::atomic<bool> grew{false};
    OnAllThreads(threads, [&](uint32_t from, uint32_t to) {
      for (uint32_t i = from; i < to; ++i) {
        if (table[i] != depth) continue;
        const Board board = BoardOf(i);
        for (int32_t wheel = kWheelTop; wheel <= kWheelCentre; ++wheel) {
          std::atomic_ref<uint8_t> entry(table[IndexOf(Turned(board, wheel, 3))]);
          uint8_t unseen = kUnseen;
          if (entry.compare_exchange_strong(unseen, uint8_t(depth + 1), std::memory_order_relaxed))
            grew.store(true, std::memory_order_relaxed);
        }
      }
    });
    if (!grew) break;
  }
  return table;
}

// Hint times in bins 1 % wide, from 1 ns.
struct Times {
  static constexpr double kStep = 1.01;
  std::vector<uint64_t> bins = std::vector<uint64_t>(2400, 0);
  double worstNs = 0;
  uint64_t count = 0;
  void Add(double ns) {
    const size_t bin = size_t(std::clamp(std::log(std::max(ns, 1.0)) / std::log(kStep), 0.0, 2399.0));
    ++bins[bin];
    worstNs = std::max(worstNs, ns);
    ++count;
  }
  void Merge(const Times& other) {
    for (size_t i = 0; i < bins.size(); ++i) bins[i] += other.bins[i];
    worstNs = std::max(worstNs, other.worstNs);
    count += other.count;
  }
  double QuantileNs(double q) const {
    const uint64_t wanted = uint64_t(std::ceil(q * double(count)));
    uint64_t seen = 0;
    for (size_t i = 0; i < bins.size(); ++i)
      if ((seen += bins[i]) >= wanted) return std::pow(kStep, double(i + 1));
    return worstNs;
  }
  void Print(const char* what) const {
    std::printf("  %-28s median %8.2f us   p99 %8.2f us   worst %8.2f us   (%llu hints)\n", what,
                QuantileNs(0.5) / 1000, QuantileNs(0.99) / 1000, worstNs / 1000, (unsigned long long)count);
  }
};

struct Check {
  Times times;
  double firstWorstNs = 0;  // the slowest first try, before any retiming
  uint64_t wrong = 0;
  // The slowest boards seen, (time, colouring), kept for timing once more on a quiet thread.
  std::vector<std::pair<double, uint32_t>> slowest;
  void NoteSlow(double ns, uint32_t index) {
    constexpr size_t kKept = 16;
    if (slowest.size() == kKept && ns <= slowest.back().first) return;
    slowest.emplace_back(ns, index);
    std::sort(slowest.begin(), slowest.end(), std::greater<>());
    if (slowest.size() > kKept) slowest.pop_back();
  }
};

// One hint, timed.
hint_solver::Hint TimedHint(const hint_solver::Solver& solver, const Board& board, double* ns) {
  const auto start = Clock::now();
  const hint_solver::Hint hint = hint_solver::HintFor(solver, board, 0, 0);
  *ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
  return hint;
}

// Hints the board as the game does right after a pass's check found it unsolved, and checks the way.
// A hint slower than 100 us is timed twice more and counted by its fastest time, so that a thread put
// aside by the other work of the machine does not stand for the hint's own cost; the first time is
// kept apart.
void HintAndCheck(const hint_solver::Solver& solver, const std::vector<uint8_t>& table, uint32_t index, Check* check) {
  const Board board = BoardOf(index);
  double ns = 0;
  const hint_solver::Hint hint = TimedHint(solver, board, &ns);
  check->firstWorstNs = std::max(check->firstWorstNs, ns);
  for (int again = 0; again < 2 && ns > 100e3; ++again) {
    double retry = 0;
    static_cast<void>(TimedHint(solver, board, &retry));
    ns = std::min(ns, retry);
  }
  check->times.Add(ns);
  check->NoteSlow(ns, index);
  const int distance = table[index];
  if (distance == 0) return;  // the solved board: its hint is a turn that keeps it solved, checked by the tests
  const bool right = hint.kind == hint_solver::Hint::Kind::kTurns && hint.way.turns == distance &&
                     hint.way.wheel >= kWheelTop && hint.way.wheel <= kWheelCentre &&
                     table[IndexOf(Turned(board, hint.way.wheel, 1))] == distance - 1;
  if (!right) {
    if (check->wrong++ < 5)
      std::printf("  WRONG at colouring %u: distance %d, hint %d turns, wheel %d\n", index, distance, hint.way.turns,
                  hint.way.wheel);
  }
}

// The program's resident memory, from /proc.
long ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4096;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? unsigned(std::atoi(argv[1])) : std::max(1u, std::thread::hardware_concurrency());
  const Board farthest = [] {
    Board b{};
    const char* text = "1444134121223233";
    for (int k = 0; k < 16; ++k) b[size_t(k / 4 + 1)][size_t(k % 4 + 1)] = text[k] - '0';
    return b;
  }();

  const long residentBefore = ResidentBytes();
  std::printf("The hint's tables and its first hint (as at the game's first H), five fresh solvers:\n");
  long residentGrowth = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    hint_solver::Solver fresh;
    const double buildMs = MsSince(start);
    const hint_solver::Hint first = hint_solver::HintFor(fresh, farthest, 0, 0);
    if (run == 0) residentGrowth = ResidentBytes() - residentBefore;
    std::printf("  table build %6.2f ms, then the first hint (a farthest board, %d turns) %6.2f ms after the H\n",
                buildMs, first.way.turns, MsSince(start));
  }
  hint_solver::Solver solver;
  std::printf("Memory of the tables: %zu bytes (%.2f MB); the first solver and its hint grew the resident memory by %.2f MB\n",
              solver.TableBytes(), double(solver.TableBytes()) / 1e6, double(residentGrowth) / 1e6);

  const auto tableStart = Clock::now();
  const std::vector<uint8_t> table = DistanceTable(threads);
  std::vector<uint64_t> perDistance(32, 0);
  for (uint8_t d : table) ++perDistance[d == 0xFF ? 31 : d];
  std::printf("Breadth-first table of all %u colourings on %u threads: %.1f s\n", kColourings, threads,
              MsSince(tableStart) / 1000);
  int farthestDistance = 0;
  for (int d = 0; d < 31; ++d)
    if (perDistance[size_t(d)]) {
      std::printf("  distance %2d: %9llu colourings\n", d, (unsigned long long)perDistance[size_t(d)]);
      farthestDistance = d;
    }
  if (perDistance[31]) std::printf("  UNREACHED: %llu colourings\n", (unsigned long long)perDistance[31]);

  const auto checkStart = Clock::now();
  std::vector<Check> checks(threads);
  std::vector<std::thread> running;
  for (unsigned t = 0; t < threads; ++t)
    running.emplace_back([&, t] {
      // Interleaved, so that every thread sees boards of every distance.
      for (uint32_t i = t; i < kColourings; i += threads) HintAndCheck(solver, table, i, &checks[t]);
    });
  for (auto& r : running) r.join();
  Check all;
  for (const Check& c : checks) {
    all.times.Merge(c.times);
    all.firstWorstNs = std::max(all.firstWorstNs, c.firstWorstNs);
    all.wrong += c.wrong;
  }
  std::printf("Every colouring hinted and checked on %u threads: %.1f s, %llu wrong\n", threads,
              MsSince(checkStart) / 1000, (unsigned long long)all.wrong);
  all.times.Print("all colourings:");
  std::printf("  (the slowest first try, before timing it again: %.2f us)\n", all.firstWorstNs / 1000);
  // The slowest boards of every thread once more, each the best of five on this thread alone: the
  // worst hint's own cost, without the other threads beside it on the same cores.
  double quietWorstNs = 0;
  int32_t quietWorstTurns = 0;
  size_t quietCount = 0;
  for (const Check& c : checks)
    for (const auto& [ns, index] : c.slowest) {
      const Board board = BoardOf(index);
      double best = 1e18;
      hint_solver::Hint hint;
      for (int run = 0; run < 5; ++run) {
        double once = 0;
        hint = TimedHint(solver, board, &once);
        best = std::min(best, once);
      }
      ++quietCount;
      if (best > quietWorstNs) {
        quietWorstNs = best;
        quietWorstTurns = hint.way.turns;
      }
    }
  std::printf("  worst on one quiet thread    %8.2f us   (a board of %d turns; the %zu slowest above, best of 5 each)\n",
              quietWorstNs / 1000, quietWorstTurns, quietCount);

  // The farthest boards once more on one thread, where they are the only work of the program.
  Check farthestCheck;
  for (uint32_t i = 0; i < kColourings; ++i)
    if (table[i] == farthestDistance) HintAndCheck(solver, table, i, &farthestCheck);
  std::printf("The %llu farthest (%d turns) on one thread:\n", (unsigned long long)farthestCheck.times.count,
              farthestDistance);
  farthestCheck.times.Print("farthest:");
  std::printf("  (the slowest first try: %.2f us)\n", farthestCheck.firstWorstNs / 1000);
  const bool ok = all.wrong == 0 && farthestCheck.wrong == 0 && perDistance[31] == 0;
  std::printf("%s\n", ok ? "All hints right." : "SOME HINTS ARE WRONG.");
  return ok ? 0 : 1;
}
