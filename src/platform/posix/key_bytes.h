#pragma once
// Where the bytes a terminal sends for keys stand: between keys, or inside the escape
// sequence of one key (an arrow sends ESC [ A, a function key ESC O P or ESC [ 1 5 ~,
// Alt-x ESC x). A slow link can split such a sequence; the key prompt waits longer for
// its rest than for the next key, as line editors and terminal multiplexers do.

#include <string_view>

namespace kestrivo {

enum class KeyBytes {
  BetweenKeys,
  AfterEscape,      // ESC: a lone Esc key so far, or the start of a sequence
  ControlSequence,  // ESC [ and its parameters, until a final byte
  SingleShift,      // ESC O, until the one byte that follows
};

// The state after `byte`, from `state`.
constexpr KeyBytes afterByte(KeyBytes state, unsigned char byte) {
  constexpr unsigned char escape = 0x1b;
  if (byte == escape) return KeyBytes::AfterEscape;
  switch (state) {
    case KeyBytes::AfterEscape:
      if (byte == '[') return KeyBytes::ControlSequence;
      if (byte == 'O') return KeyBytes::SingleShift;
      return KeyBytes::BetweenKeys;  // Alt with a key
    case KeyBytes::ControlSequence:
      // Parameters and intermediates (0x20 to 0x3f) go on; a final byte, or anything no
      // sequence holds, ends it.
      return byte >= 0x20 && byte <= 0x3f ? KeyBytes::ControlSequence : KeyBytes::BetweenKeys;
    case KeyBytes::SingleShift:
    case KeyBytes::BetweenKeys: return KeyBytes::BetweenKeys;
  }
  return KeyBytes::BetweenKeys;
}

// The state after each of `bytes` in turn.
constexpr KeyBytes afterBytes(KeyBytes state, std::string_view bytes) {
  for (const char c : bytes) state = afterByte(state, static_cast<unsigned char>(c));
  return state;
}

}  // namespace kestrivo
