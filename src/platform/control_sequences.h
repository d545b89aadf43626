#pragma once
// Every control sequence the tool writes to a terminal, spelled here and nowhere else: the
// screen of Screen mode (ansi_screen), the clear of the controlling terminal, and the
// repairs of a signal handler or a console control handler (posix/, windows/). They are
// the ANSI (ECMA-48) sequences and the two cursor saves of the VT100, which every terminal
// emulator and the Windows console with virtual-terminal processing take.
//
// Everything here is constant or made on the stack, so a signal handler may use it.

#include <array>
#include <cstddef>
#include <string_view>

namespace kestrivo::controls {

// ---- Single sequences ----------------------------------------------------------------

// Cursor to row 1, column 1 (CUP without parameters).
inline constexpr std::string_view cursorHome = "\x1b[H";
// Normal colours and attributes (SGR without parameters).
inline constexpr std::string_view normalColours = "\x1b[m";
// Blank every cell of the screen (ED 2); the cursor stays.
inline constexpr std::string_view eraseScreen = "\x1b[2J";
// Blank every cell of the cursor's row (EL 2); the cursor stays.
inline constexpr std::string_view eraseRow = "\x1b[2K";
// The whole screen scrolls again (DECSTBM without parameters); the cursor goes home.
inline constexpr std::string_view wholeScreenScrolls = "\x1b[r";
// Save and restore the cursor's position (DECSC, DECRC). Split literals: "\x1b7" would be
// one hexadecimal escape.
inline constexpr std::string_view saveCursor =
    "\x1b"
    "7";
inline constexpr std::string_view restoreCursor =
    "\x1b"
    "8";
// CAN: ends any sequence that a write cut in half, so that the next one is read as one.
inline constexpr std::string_view cancel = "\x18";
// Column 1 of the cursor's row; with a line feed, column 1 of the next row, which on the
// last row of a scrolling region scrolls the region, and only the region.
inline constexpr std::string_view carriageReturn = "\r";
inline constexpr std::string_view nextRow = "\r\n";

// ---- Sequences made of those ---------------------------------------------------------

// Joins constant pieces into one constant string, while compiling.
template <const std::string_view&... pieces>
struct Joined {
  static constexpr std::array<char, (pieces.size() + ...)> bytes = [] {
    std::array<char, (pieces.size() + ...)> all{};
    std::size_t at = 0;
    for (const std::string_view piece : {pieces...}) {
      for (const char c : piece) all[at++] = c;
    }
    return all;
  }();
  static constexpr std::string_view text{bytes.data(), bytes.size()};
};

// Home, normal colours, every cell blank.
inline constexpr std::string_view blankScreen =
    Joined<cursorHome, normalColours, eraseScreen>::text;
// Normal colours and the cursor's row blank.
inline constexpr std::string_view blankRow = Joined<normalColours, eraseRow>::text;
// The cursor to column 1 of its row, which becomes blank.
inline constexpr std::string_view returnAndBlankRow = Joined<carriageReturn, eraseRow>::text;
// The whole screen scrolls again, and the cursor stays where it was, which the reset alone
// would move home: the shell goes on below the output.
inline constexpr std::string_view wholeScreenScrollsCursorStays =
    Joined<saveCursor, wholeScreenScrolls, restoreCursor>::text;
// The same after whatever a cut write left half done: what a handler writes as the
// process ends or stops in the middle of a run.
inline constexpr std::string_view wholeScreenScrollsAfterCut =
    Joined<cancel, wholeScreenScrollsCursorStays>::text;

// ---- Sequences with numbers ----------------------------------------------------------

// Control sequences made in place, their numbers in decimal as std::to_chars writes them:
// no allocation, so that a signal handler may make them too. Holds `capacity` bytes, two
// whole sequences with numbers of any size; bytes beyond it are dropped.
class SequenceBuffer {
 public:
  static constexpr std::size_t capacity = 64;

  constexpr std::string_view bytes() const { return {bytes_.data(), size_}; }

  constexpr SequenceBuffer& operator<<(std::string_view text) {
    for (const char c : text) put(c);
    return *this;
  }
  constexpr SequenceBuffer& operator<<(int number) {
    if (number < 0) put('-');
    // Unsigned, so that the most negative int has a magnitude too.
    unsigned magnitude =
        number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    std::array<char, 10> digits{};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
    while (count > 0) put(digits[--count]);
    return *this;
  }

 private:
  constexpr void put(char c) {
    if (size_ < capacity) bytes_[size_++] = c;
  }

  std::array<char, capacity> bytes_{};
  std::size_t size_ = 0;
};

// Only rows 1 to lastRow scroll (DECSTBM); the cursor goes home. A region of one row is
// no region to a terminal: lastRow is 2 at least.
constexpr SequenceBuffer scrollRows(int lastRow) {
  SequenceBuffer sequence;
  sequence << "\x1b[1;" << lastRow << "r";
  return sequence;
}

// The cursor to (row, column), counted from 1 (CUP).
constexpr SequenceBuffer cursorTo(int row, int column) {
  SequenceBuffer sequence;
  sequence << "\x1b[" << row << ";" << column << "H";
  return sequence;
}

}  // namespace kestrivo::controls
