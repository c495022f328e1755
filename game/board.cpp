// The board state of one game and the roll that drives it.
#include <cmath>
#include <memory>

#include "common/basic_number.h"
#include "game/flow.h"

namespace game {

namespace {

// splitmix64: a small, well-mixed generator. Reseeded from the moment of every roll, so
// one step of it is all a roll needs.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

RollSource MakeClockSeededRollSource() {
  return [](const common::CivilTime& now) {
    // Seconds since midnight at the clock's resolution (microseconds).
    const uint64_t seed = static_cast<uint64_t>(common::SecondOfDay(now)) * 1000000ULL +
                          static_cast<uint64_t>(now.microsecond);
    // The top 53 bits as a fraction: u in [0, 1).
    return static_cast<double>(Mix(seed) >> 11) * 0x1.0p-53;
  };
}

RollSource MakeScriptedRollSource(std::vector<int> rolls) {
  auto next = std::make_shared<size_t>(0);
  auto list = std::make_shared<std::vector<int>>(std::move(rolls));
  return [next, list](const common::CivilTime&) {
    if (list->empty()) return 0.0;
    const int k = (*list)[*next % list->size()];
    ++*next;
    return (k - 0.5) / 6.0;
  };
}

void ResetGame(GameState& s) {
  s.roll_count.fill(0);
  s.pyramid_score.fill(0);
  s.bonus = 0;
  s.total = 0;
  s.number_to_play = 0;
  s.pyramid_cleared.fill("N");
  for (auto& pyramid : s.cell_mark) pyramid.fill("");
  s.any_pyramid_cleared = "N";
}

void RollNumber(GameDoor& g) {
  if (!g.roll_source) g.roll_source = MakeClockSeededRollSource();
  const double u = g.roll_source(g.door.clock.Now());
  int number = static_cast<int>(std::floor(u * 6 + 1));
  // A source outside [0, 1) must not put the board out of its range.
  if (number < 1) number = 1;
  if (number > 6) number = 6;
  GameState& s = g.game;
  s.number_to_play = static_cast<float>(number);
  s.number_to_play_text = common::NumberText(number);
  s.roll_count[number - 1] += 1;
}

bool RollEndsGame(const GameState& s) {
  const int n = static_cast<int>(s.number_to_play);
  return n >= 1 && n <= 6 && s.roll_count[n - 1] >= 5;
}

}  // namespace game
