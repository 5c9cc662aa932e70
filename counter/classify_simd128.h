#pragma once
// Sorting 64 bytes into character classes with WebAssembly's 128-bit vectors (the browser's
// kernel). Written for any mask type with the fields of the scanner's chunk masks, so that the
// scanner inlines it into its chunk loop as it does its other classifiers.
#include <wasm_simd128.h>

#include <cstdint>

template <typename Masks>
[[gnu::always_inline]] inline Masks ClassifySimd128(const unsigned char* bytes) {
  Masks masks;
  for (int part = 0; part < 4; ++part) {
    const v128_t raw = wasm_v128_load(bytes + 16 * part);
    const v128_t low = wasm_v128_and(raw, wasm_i8x16_splat(0x7F));
    const v128_t folded = wasm_v128_or(low, wasm_i8x16_splat(0x20));
    const auto bits = [part](v128_t selected) {
      return std::uint64_t{wasm_i8x16_bitmask(selected)} << (16 * part);
    };
    const auto equal = [](v128_t v, char c) { return wasm_i8x16_eq(v, wasm_i8x16_splat(c)); };
    const v128_t r = equal(folded, 'r');
    const v128_t e = equal(folded, 'e');
    const v128_t letter =
        wasm_u8x16_lt(wasm_i8x16_sub(folded, wasm_i8x16_splat('a')), wasm_i8x16_splat(26));
    masks.lineEnd |= bits(equal(low, '\n'));
    masks.colon |= bits(equal(low, ':'));
    masks.apostrophe |= bits(equal(low, '\''));
    masks.underscore |= bits(equal(low, '_'));
    masks.r |= bits(r);
    masks.e |= bits(e);
    masks.m |= bits(equal(folded, 'm'));
    masks.countedLetter |= bits(wasm_v128_andnot(letter, wasm_v128_or(r, e)));
    masks.endOfFile |= bits(equal(raw, 26));
  }
  return masks;
}
