// SPDX-License-Identifier: MIT
#pragma once
// WebAssembly's 128-bit vector compares over a chunk's four 16-byte parts (the browser's kernel),
// in the shape the scanner sorts a chunk with: 64-bit masks from `Low(c)`, `Folded(c)`,
// `Letters()` and `EndOfFile()`.
#include <wasm_simd128.h>

#include <cstdint>

struct Simd128Compare {
  v128_t raw[4];
  v128_t low[4];
  v128_t folded[4];

  explicit Simd128Compare(const unsigned char* bytes) {
    for (int part = 0; part < 4; ++part) {
      raw[part] = wasm_v128_load(bytes + 16 * part);
      low[part] = wasm_v128_and(raw[part], wasm_i8x16_splat(0x7F));
      folded[part] = wasm_v128_or(low[part], wasm_i8x16_splat(0x20));
    }
  }

  template <typename SelectPart>
  [[gnu::always_inline]] static std::uint64_t Join(SelectPart selectPart) {
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      mask |= std::uint64_t{wasm_i8x16_bitmask(selectPart(part))} << (16 * part);
    }
    return mask;
  }
  [[gnu::always_inline]] static std::uint64_t Equal(const v128_t (&parts)[4], char c) {
    return Join([&](int part) { return wasm_i8x16_eq(parts[part], wasm_i8x16_splat(c)); });
  }
  std::uint64_t Low(char c) const { return Equal(low, c); }
  std::uint64_t Folded(char c) const { return Equal(folded, c); }
  std::uint64_t Letters() const {
    return Join([&](int part) {
      return wasm_u8x16_lt(wasm_i8x16_sub(folded[part], wasm_i8x16_splat('a')),
                           wasm_i8x16_splat(26));
    });
  }
  std::uint64_t EndOfFile() const { return Equal(raw, 26); }
};
