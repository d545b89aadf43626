#pragma once
// The run's one pseudo-random generator: a linear congruential generator on 24 bits.

#include <concepts>
#include <cstdint>

namespace kestrivo {

// Where a number of steps of the generator lead from any state: its rule is affine, so k
// steps are one multiply and one add, (multiplier * state + increment) mod 2^24.
struct StateJump {
  std::uint32_t multiplier = 1;
  std::uint32_t increment = 0;

  // This jump followed by `next`. Unsigned arithmetic wraps mod 2^32, a multiple of 2^24,
  // so the low 24 bits are exact.
  constexpr StateJump then(StateJump next) const {
    return {(multiplier * next.multiplier) & 0xFFFFFFu,
            (increment * next.multiplier + next.increment) & 0xFFFFFFu};
  }
};

// The face a die of `sides` shows for the draw u: floor(u * sides + 1), a whole number
// from 1 to sides, exact in double precision. The rule of every die the tool rolls.
constexpr int dieFace(float draw, int sides) {
  const double u = static_cast<double>(draw);
  return static_cast<int>(u * sides + 1.0);
}

class RandomSource {
 public:
  static constexpr std::uint32_t unseededState = 327680;

  constexpr RandomSource() = default;
  constexpr explicit RandomSource(std::uint32_t state) : state_(state & stateMask) {}

  // Seeds from the time of day in seconds since midnight; draws nothing.
  void seed(float secondsSinceMidnight);

  // Advances the state and returns it as a fraction in [0, 1), in steps of 2^-24.
  constexpr float draw() { return static_cast<float>(advance()) * 0x1p-24f; }

  // Advances the state and returns it: the draw is this state times 2^-24.
  constexpr std::uint32_t advance() {
    state_ = (state_ * multiplier + increment) & stateMask;
    return state_;
  }

  // One draw shown as a die of `sides`, as dieFace(draw(), sides) but in whole numbers:
  // the draw is state / 2^24 exactly, so floor(u * sides + 1) is (state * sides) / 2^24 + 1,
  // with no conversion to floating point on the way. Millions of rolls in a long run
  // make the difference.
  constexpr int rollDie(int sides) {
    const std::uint32_t next = advance();  // below 2^24, so next * 100 fits
    return static_cast<int>((next * static_cast<std::uint32_t>(sides)) >> 24) + 1;
  }

  constexpr std::uint32_t state() const { return state_; }

  // The jump of `steps` draws, composed from the one step that advance() takes.
  static constexpr StateJump jump(unsigned steps) {
    StateJump total;
    for (unsigned i = 0; i < steps; ++i) total = total.then({multiplier, increment});
    return total;
  }

 private:
  static constexpr std::uint32_t multiplier = 0xFD43FD;
  static constexpr std::uint32_t increment = 0xC39EC3;
  static constexpr std::uint32_t stateMask = 0xFFFFFF;

  std::uint32_t state_ = unseededState;
};

// (((60 h + m) 60 + s) 100 + hundredths) / 100, rounded to single precision.
float secondsSinceMidnight(int hours, int minutes, int seconds, int hundredths);

// The seed word of a time of day: the top 16-bit word of the negated time, widened to a
// double, XOR the word below it.
std::uint16_t seedWord(float secondsSinceMidnight);

// Anything that hands out draws and rolls dice on them like RandomSource; the tests script
// their own, whose rollDie is dieFace(draw(), sides).
template <typename Source>
concept DrawSource = requires(Source& source, int sides) {
  { source.draw() } -> std::same_as<float>;
  { source.rollDie(sides) } -> std::same_as<int>;
};

}  // namespace kestrivo
