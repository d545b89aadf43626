#pragma once
// A draw source that hands out a script of chosen draws and counts how many were taken.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "gems/random_source.h"

namespace kestrivo::fakes {

// The draw for which rollDie(sides) shows `roll`: the smallest multiple of 2^-24 (the
// generator's own grid) at or above (roll - 1) / sides. Plain (roll - 1) / sides in single
// precision can round below that bound (0.03f < 0.03) and then rolls one less.
inline float drawForRoll(int sides, int roll) {
  const long long grid = 1LL << 24;
  const long long k = ((roll - 1) * grid + sides - 1) / sides;  // ceiling
  return static_cast<float>(std::ldexp(static_cast<double>(k), -24));
}

// One die roll of a script: the die, and what it should show.
struct Roll {
  int sides;
  int shows;
};

class ScriptedDraws {
 public:
  ScriptedDraws(std::initializer_list<float> draws) : draws_(draws) {}
  explicit ScriptedDraws(std::vector<float> draws) : draws_(std::move(draws)) {}
  ScriptedDraws(std::initializer_list<Roll> rolls) {
    for (const Roll& roll : rolls) draws_.push_back(drawForRoll(roll.sides, roll.shows));
  }

  float draw() {
    if (taken_ == draws_.size()) {
      // Throwing stops the code under test, which could otherwise loop on a stale draw.
      ADD_FAILURE() << "the script ran dry after " << taken_ << " draws";
#if defined(__cpp_exceptions)
      throw std::out_of_range("scripted draws exhausted");
#else
      std::abort();  // without exceptions, only ending the test run stops it
#endif
    }
    return draws_[taken_++];
  }

  // Rolls by the rule of every die, on the next scripted draw.
  int rollDie(int sides) { return dieFace(draw(), sides); }

  std::size_t taken() const { return taken_; }
  std::size_t left() const { return draws_.size() - taken_; }

 private:
  std::vector<float> draws_;
  std::size_t taken_ = 0;
};

}  // namespace kestrivo::fakes
