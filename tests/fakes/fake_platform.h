#pragma once
// In-memory stand-ins for the machine, so the console and the run driver can be tested
// without a terminal. They share an optional event log, to check the order of a run.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kestrivo::fakes {

// What the fakes were asked to do, in order: "time", "clear", "write", "key", ...
using EventLog = std::vector<std::string>;

inline void note(EventLog* log, std::string event) {
  if (log != nullptr) log->push_back(std::move(event));
}

class FakeClock final : public Clock {
 public:
  explicit FakeClock(TimeOfDay time = {}, EventLog* log = nullptr) : time_(time), log_(log) {}
  TimeOfDay timeOfDay() override {
    ++reads;
    note(log_, "time");
    return time_;
  }
  int reads = 0;

 private:
  TimeOfDay time_;
  EventLog* log_;
};

// Keeps every byte handed to it and the size of every write. With failAfter set, it takes
// that many bytes in all and then fails with failErrno, as a full disk does.
class RecordingSink final : public ByteSink {
 public:
  explicit RecordingSink(EventLog* log = nullptr) : log_(log) {}
  void write(std::string_view handed) override {
    note(log_, "write");
    writeSizes.push_back(handed.size());
    if (failAfter && handed.size() > *failAfter - bytes.size()) {
      bytes.append(handed.substr(0, *failAfter - bytes.size()));
      raiseWriteError(failErrno);
    }
    bytes.append(handed);
  }
  std::string bytes;
  std::vector<std::size_t> writeSizes;
  std::optional<std::size_t> failAfter;
  int failErrno = 0;

 private:
  EventLog* log_;
};

class FakeTerminal final : public Terminal {
 public:
  explicit FakeTerminal(EventLog* log = nullptr) : log_(log) {}
  bool standardInputIsTerminal() override { return inputIsTerminal; }
  bool standardOutputIsTerminal() override { return outputIsTerminal; }
  bool takesControlSequences() override { return controlSequences; }
  ScreenSize screenSize() override { return size; }
  void clearControllingTerminal() override {
    ++controllingTerminalClears;
    note(log_, "clear tty");
  }
  void guardScreen() override {
    ++screenGuards;
    note(log_, "guard");
  }
  ScreenNews takeScreenNews() override {
    ++newsAsked;
    const ScreenNews taken = news;
    news = {};
    return taken;
  }
  void waitForKey(std::string_view prompt) override {
    lastPrompt = prompt;
    ++keyWaits;
    note(log_, "key");
    if (onWaitForKey) onWaitForKey();
  }

  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool controlSequences = true;
  ScreenSize size{};
  int controllingTerminalClears = 0;
  int screenGuards = 0;
  int keyWaits = 0;
  std::string lastPrompt;  // of the last waitForKey()
  int newsAsked = 0;
  ScreenNews news;  // handed out once, at the next takeScreenNews()
  std::function<void()> onWaitForKey;

 private:
  EventLog* log_;
};

// A grid of cells with a cursor, rows and columns counted from 1. It holds '?' until the
// first clear, and reports any request that leaves the print area or runs past the last
// column, and a scroll from anywhere but the print area's last row.
class FakeScreen final : public ScreenDevice {
 public:
  explicit FakeScreen(ScreenSize size, EventLog* log = nullptr)
      : size_(size), cells_(static_cast<std::size_t>(size.rows), blankRow('?')), log_(log) {}

  void clear(ScreenSize cleared) override {
    ++clears;
    note(log_, "clear");
    if (cleared.rows != size_.rows || cleared.columns != size_.columns) {
      ADD_FAILURE() << "cleared as " << cleared.rows << " by " << cleared.columns;
    }
    for (std::string& row : cells_) row = blankRow(' ');
    row_ = 1;
    column_ = 1;
  }
  // The window takes its new size keeping the top left cells, as some terminals do; new
  // cells are blank.
  void resize(ScreenSize size) override {
    ++resizes;
    note(log_, "resize");
    size_ = size;
    cells_.resize(static_cast<std::size_t>(size.rows), blankRow(' '));
    for (std::string& row : cells_) row.resize(static_cast<std::size_t>(size.columns), ' ');
    cells_.back() = blankRow(' ');
    row_ = 0;  // anywhere
    column_ = 0;
  }
  void place(int row, int column) override {
    ++placements;
    note(log_, "place");
    if (row < 1 || row > size_.rows || column < 1 || column > size_.columns) {
      ADD_FAILURE() << "placed outside the screen: row " << row << ", column " << column;
    }
    row_ = row;
    column_ = column;
  }
  void put(std::string_view text) override {
    note(log_, "put");
    if (clears == 0) ADD_FAILURE() << "put before the first clear";
    const int lastColumn = column_ + static_cast<int>(text.size()) - 1;
    if (row_ < 1 || row_ > size_.rows - 1 || column_ < 1 || lastColumn > size_.columns) {
      ADD_FAILURE() << "put outside the print area: row " << row_ << ", columns " << column_
                    << " to " << lastColumn;
      return;
    }
    cells_[static_cast<std::size_t>(row_ - 1)].replace(static_cast<std::size_t>(column_ - 1),
                                                       text.size(), text);
    column_ = lastColumn + 1;
  }
  void nextRow() override {
    note(log_, "next row");
    if (row_ >= size_.rows - 1) ADD_FAILURE() << "next row from row " << row_;
    ++row_;
    column_ = 1;
  }
  void scrollPrintArea() override {
    ++scrolls;
    note(log_, "scroll");
    const auto lastPrintRow = static_cast<std::size_t>(size_.rows - 1);
    if (row_ != size_.rows - 1) ADD_FAILURE() << "scroll from row " << row_;
    for (std::size_t r = 1; r < lastPrintRow; ++r) cells_[r - 1] = cells_[r];
    cells_[lastPrintRow - 1] = blankRow(' ');
    column_ = 1;
  }
  void finish(int row, int column) override {
    note(log_, "finish");
    finishedAt = {row, column};
  }

  // Row `row` (from 1) with its trailing blanks removed.
  std::string row(int row) const {
    std::string text = cells_.at(static_cast<std::size_t>(row - 1));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  int clears = 0;
  int scrolls = 0;
  int placements = 0;
  int resizes = 0;
  std::optional<std::pair<int, int>> finishedAt;

 private:
  std::string blankRow(char fill) const {
    return std::string(static_cast<std::size_t>(size_.columns), fill);
  }

  ScreenSize size_;
  std::vector<std::string> cells_;
  int row_ = 0;
  int column_ = 0;
  EventLog* log_;
};

}  // namespace kestrivo::fakes
