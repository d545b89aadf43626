#pragma once
// A small model of a VT100-style terminal, enough to read back what the ANSI screen
// writes: printable text with the usual pending wrap after the last column, CR, LF, the
// scrolling region (one of a single row is ignored, as terminals do), cursor placement,
// erase in display and in line, save and restore of the cursor, and CAN. Anything else is reported
// as a test failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kestrivo::fakes {

class VtModel {
 public:
  VtModel(int rows, int columns)
      : rows_(rows),
        columns_(columns),
        bottom_(rows),
        cells_(static_cast<std::size_t>(rows),
               std::string(static_cast<std::size_t>(columns), '?')) {}

  void feed(std::string_view bytes) {
    for (const char c : bytes) feed(c);
  }

  // Row `row` (from 1) with its trailing blanks removed.
  std::string row(int row) const {
    std::string text = cells_.at(static_cast<std::size_t>(row - 1));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  int regionTop() const { return top_; }
  int regionBottom() const { return bottom_; }
  bool inSequence() const { return state_ != State::Ground; }

 private:
  enum class State { Ground, Escape, Csi };

  void feed(char c) {
    if (c == '\x18') {  // CAN ends any sequence
      state_ = State::Ground;
      return;
    }
    switch (state_) {
      case State::Ground: ground(c); break;
      case State::Escape: escape(c); break;
      case State::Csi: csi(c); break;
    }
  }

  void ground(char c) {
    if (c == '\x1b') {
      state_ = State::Escape;
    } else if (c == '\r') {
      column_ = 1;
      pendingWrap_ = false;
    } else if (c == '\n') {
      lineFeed();
    } else if (c >= 32 && c <= 126) {
      print(c);
    } else {
      ADD_FAILURE() << "unexpected control byte " << static_cast<int>(c);
    }
  }

  void escape(char c) {
    state_ = State::Ground;
    if (c == '[') {
      state_ = State::Csi;
      parameters_.clear();
    } else if (c == '7') {
      savedRow_ = row_;
      savedColumn_ = column_;
    } else if (c == '8') {
      row_ = savedRow_;
      column_ = savedColumn_;
      pendingWrap_ = false;
    } else {
      ADD_FAILURE() << "unexpected escape " << c;
    }
  }

  void csi(char c) {
    if ((c >= '0' && c <= '9') || c == ';') {
      parameters_ += c;
      return;
    }
    state_ = State::Ground;
    const std::vector<int> p = numbers();
    const auto at = [&](std::size_t i, int fallback) {
      return i < p.size() && p[i] != 0 ? p[i] : fallback;
    };
    pendingWrap_ = false;
    switch (c) {
      case 'H':
        row_ = std::min(at(0, 1), rows_);
        column_ = std::min(at(1, 1), columns_);
        break;
      case 'r':
        if (at(0, 1) >= std::min(at(1, rows_), rows_)) break;  // no region of one row
        top_ = at(0, 1);
        bottom_ = std::min(at(1, rows_), rows_);
        row_ = 1;  // setting a region homes the cursor
        column_ = 1;
        break;
      case 'K':
        if (at(0, 0) != 2) ADD_FAILURE() << "only erase of the whole line is modelled";
        cells_[static_cast<std::size_t>(row_ - 1)].assign(static_cast<std::size_t>(columns_), ' ');
        break;
      case 'J':
        if (at(0, 0) != 2) ADD_FAILURE() << "only erase of the whole display is modelled";
        for (std::string& line : cells_) line.assign(static_cast<std::size_t>(columns_), ' ');
        break;
      case 'm': break;  // colours are not modelled
      default: ADD_FAILURE() << "unexpected control sequence ending in " << c;
    }
  }

  std::vector<int> numbers() const {
    std::vector<int> values{0};
    for (const char c : parameters_) {
      if (c == ';') {
        values.push_back(0);
      } else {
        values.back() = values.back() * 10 + (c - '0');
      }
    }
    return values;
  }

  void print(char c) {
    if (pendingWrap_) {
      column_ = 1;
      lineFeed();
    }
    cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = c;
    if (column_ == columns_) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }

  void lineFeed() {
    pendingWrap_ = false;
    if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r) {
        cells_[static_cast<std::size_t>(r - 1)] = cells_[static_cast<std::size_t>(r)];
      }
      cells_[static_cast<std::size_t>(bottom_ - 1)].assign(static_cast<std::size_t>(columns_), ' ');
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  int rows_;
  int columns_;
  int top_ = 1;
  int bottom_;
  int row_ = 1;
  int column_ = 1;
  int savedRow_ = 1;
  int savedColumn_ = 1;
  bool pendingWrap_ = false;
  std::vector<std::string> cells_;
  State state_ = State::Ground;
  std::string parameters_;
};

}  // namespace kestrivo::fakes
