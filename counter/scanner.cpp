// SPDX-License-Identifier: MIT
#include "counter/scanner.h"

#include <array>
#include <bit>
#include <cstring>

#include "counter/block_counter.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define COUNTER_HAS_X86_KERNELS 1
#endif
#if defined(__aarch64__)
#include <arm_neon.h>
#define COUNTER_HAS_NEON_KERNEL 1
#endif
#if defined(__wasm_simd128__)
#include "counter/classify_simd128.h"
#define COUNTER_HAS_SIMD128_KERNEL 1
#endif

// The source is scanned 64 bytes at a time. Each chunk is first sorted into one bit mask per
// character class (bit i stands for byte i), then the counting rules run over the masks with a
// few bit operations per comment instead of a branch per byte.
//
// What each byte means: bytes are reduced to their low 7 bits and capitals are folded, so byte
// 186 is a colon and byte 210 an r. A line end is byte 10 (or 138). Byte 13 changes nothing
// anywhere, so the pair 13, 10 is one line end without looking ahead, even across blocks. Byte 26
// (only the raw byte, not 154) ends the file.

namespace {

struct ChunkMasks {
  std::uint64_t lineEnd = 0;
  std::uint64_t colon = 0;
  std::uint64_t apostrophe = 0;
  std::uint64_t underscore = 0;
  std::uint64_t r = 0;
  std::uint64_t e = 0;
  std::uint64_t m = 0;
  std::uint64_t countedLetter = 0;  // a letter other than r and e
  std::uint64_t endOfFile = 0;
};

// Each byte's classes spread out, class j to bit 8j, so that eight bytes shifted by their place
// and added give one byte per class with a bit per byte.
//
// Byte 26, which has no class, is marked with the first two classes instead, a pair that no other
// byte has; the table comes once for each place of a byte in its row, shifted there, so that a
// byte costs one lookup and one OR.
constexpr std::array<std::array<std::uint64_t, 256>, 8> MakeSpreadClassesAt() {
  std::array<std::array<std::uint64_t, 256>, 8> tables{};
  for (int byte = 0; byte < 256; ++byte) {
    std::uint64_t spread = byte == 26 ? 0x0101 : 0;
    for (int bit = 0; bit < 8; ++bit) {
      if ((ClassesOf(byte) >> bit & 1) != 0) spread |= std::uint64_t{1} << (8 * bit);
    }
    for (int place = 0; place < 8; ++place) tables[place][byte] = spread << place;
  }
  return tables;
}

constexpr std::array<std::array<std::uint64_t, 256>, 8> kSpreadClassesAt = MakeSpreadClassesAt();

// Swaps the `width`-bit fields between two rows of an 8 x 8 byte matrix: one stage of turning it
// on its side.
template <int kWidth, std::uint64_t kKeep>
inline void SwapFields(std::uint64_t& low, std::uint64_t& high) {
  const std::uint64_t newLow = (low & kKeep) | ((high << kWidth) & ~kKeep);
  high = ((low >> kWidth) & kKeep) | (high & ~kKeep);
  low = newLow;
}

// The bytes 26 of a chunk that has one, byte by byte.
inline std::uint64_t EndOfFileBytes(const unsigned char* bytes) {
  std::uint64_t endOfFile = 0;
  for (int i = 0; i < 64; ++i) endOfFile |= std::uint64_t{bytes[i] == 26} << i;
  return endOfFile;
}

// The masks of a chunk that a vector kernel sorts by comparing its bytes with characters: line
// ends, colons, apostrophes and underscores among the 7-bit bytes, r, e and m among the
// case-folded ones, and as counted letters the letters other than r and e. The kernel's
// `compare` gives 64-bit masks: `Low(c)`, `Folded(c)` and `Letters()`; it finds byte 26 itself.
template <typename Compare>
[[gnu::always_inline]] inline ChunkMasks MasksByCompare(const Compare& compare) {
  ChunkMasks masks;
  masks.lineEnd = compare.Low('\n');
  masks.colon = compare.Low(':');
  masks.apostrophe = compare.Low('\'');
  masks.underscore = compare.Low('_');
  masks.r = compare.Folded('r');
  masks.e = compare.Folded('e');
  masks.m = compare.Folded('m');
  masks.countedLetter = compare.Letters() & ~masks.r & ~masks.e;
  return masks;
}

// Plain 64-bit code for any processor: a table gives each byte its classes, eight bytes make a row
// of eight class bytes, and turning the 8 x 8 byte matrix of a chunk's rows on its side gives one
// mask per class.
[[gnu::always_inline]] inline ChunkMasks ClassifyPortable(const unsigned char* bytes) {
  std::uint64_t rows[8];
  std::uint64_t marked = 0;  // a byte 26 in the chunk: two classes of one byte
  for (int row = 0; row < 8; ++row) {
    std::uint64_t classes = 0;
    for (int i = 0; i < 8; ++i) classes |= kSpreadClassesAt[i][bytes[8 * row + i]];
    rows[row] = classes;
    marked |= classes & (classes >> 8);
  }
  for (int row = 0; row < 4; ++row) SwapFields<32, 0x00000000FFFFFFFF>(rows[row], rows[row + 4]);
  for (int row : {0, 1, 4, 5}) SwapFields<16, 0x0000FFFF0000FFFF>(rows[row], rows[row + 2]);
  for (int row : {0, 2, 4, 6}) SwapFields<8, 0x00FF00FF00FF00FF>(rows[row], rows[row + 1]);
  ChunkMasks masks{rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], 0};
  // Byte 26 is rare. Its mark leaves two class bits at its place, which the count clears with
  // everything after it. (The m is a counted letter too: only the first two classes tell.)
  if ((marked & 0xFF) != 0) masks.endOfFile = EndOfFileBytes(bytes);
  return masks;
}

#ifdef COUNTER_HAS_X86_KERNELS

// Adding this to a case-folded 7-bit byte moves a to z to the bottom of the signed byte range,
// below kPastMovedLetters, and every other byte above it.
constexpr char kMoveLetters = static_cast<char>(0x80 - 'a');
constexpr char kPastMovedLetters = static_cast<char>(0x80 - 'a' + 'z' + 1 - 0x100);

// Letters among 16 case-folded 7-bit bytes, moved so that one compare finds them.
inline __m128i LettersSse2(__m128i folded) {
  const __m128i moved = _mm_add_epi8(folded, _mm_set1_epi8(kMoveLetters));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(kPastMovedLetters));
}

// SSE2's compares over a chunk's four 16-byte parts. Each class's four pieces are joined at
// once: fewer pieces wait in registers.
struct Sse2Compare {
  __m128i low[4];
  __m128i folded[4];

  template <typename SelectPart>
  [[gnu::always_inline]] static std::uint64_t Join(SelectPart selectPart) {
    const auto bits = [&](int part) {
      return static_cast<std::uint32_t>(_mm_movemask_epi8(selectPart(part)));
    };
    const std::uint32_t lowHalf = bits(0) | bits(1) << 16;
    const std::uint32_t highHalf = bits(2) | bits(3) << 16;
    return std::uint64_t{highHalf} << 32 | lowHalf;
  }
  [[gnu::always_inline]] static std::uint64_t Equal(const __m128i (&parts)[4], char c) {
    return Join([&](int part) { return _mm_cmpeq_epi8(parts[part], _mm_set1_epi8(c)); });
  }
  std::uint64_t Low(char c) const { return Equal(low, c); }
  std::uint64_t Folded(char c) const { return Equal(folded, c); }
  std::uint64_t Letters() const {
    return Join([&](int part) { return LettersSse2(folded[part]); });
  }
};

[[gnu::always_inline]] inline ChunkMasks ClassifySse2(const unsigned char* bytes) {
  Sse2Compare compare;
  __m128i endOfFile = _mm_setzero_si128();
  for (int part = 0; part < 4; ++part) {
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    compare.low[part] = _mm_and_si128(raw, _mm_set1_epi8(0x7F));
    compare.folded[part] = _mm_or_si128(compare.low[part], _mm_set1_epi8(0x20));
    endOfFile = _mm_or_si128(endOfFile, _mm_cmpeq_epi8(raw, _mm_set1_epi8(26)));
  }
  ChunkMasks masks = MasksByCompare(compare);
  // Byte 26 is rare: its place is looked for only in a chunk that has one.
  if (_mm_movemask_epi8(endOfFile) != 0) [[unlikely]]
    masks.endOfFile = EndOfFileBytes(bytes);
  return masks;
}

// Joins the byte masks of two 32-byte halves into one 64-bit mask.
[[gnu::target("avx2")]] inline std::uint64_t JoinAvx2(__m256i lowHalf, __m256i highHalf) {
  const auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(lowHalf));
  const auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(highHalf));
  return std::uint64_t{highBits} << 32 | lowBits;
}

[[gnu::target("avx2")]] inline std::uint64_t EqualAvx2(__m256i lowHalf, __m256i highHalf, char c) {
  const __m256i wanted = _mm256_set1_epi8(c);
  return JoinAvx2(_mm256_cmpeq_epi8(lowHalf, wanted), _mm256_cmpeq_epi8(highHalf, wanted));
}

// Letters among 32 case-folded 7-bit bytes, moved so that one compare finds them.
[[gnu::target("avx2")]] inline __m256i LettersAvx2(__m256i folded) {
  const __m256i moved = _mm256_add_epi8(folded, _mm256_set1_epi8(kMoveLetters));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(kPastMovedLetters), moved);
}

// AVX2's compares over a chunk's two 32-byte halves.
struct Avx2Compare {
  __m256i low0, low1, folded0, folded1;

  [[gnu::target("avx2")]] std::uint64_t Low(char c) const { return EqualAvx2(low0, low1, c); }
  [[gnu::target("avx2")]] std::uint64_t Folded(char c) const {
    return EqualAvx2(folded0, folded1, c);
  }
  [[gnu::target("avx2")]] std::uint64_t Letters() const {
    return JoinAvx2(LettersAvx2(folded0), LettersAvx2(folded1));
  }
};

[[gnu::target("avx2")]] inline ChunkMasks ClassifyAvx2(const unsigned char* bytes) {
  const __m256i raw0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i raw1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  const __m256i sevenBits = _mm256_set1_epi8(0x7F);
  const __m256i caseBit = _mm256_set1_epi8(0x20);
  Avx2Compare compare;
  compare.low0 = _mm256_and_si256(raw0, sevenBits);
  compare.low1 = _mm256_and_si256(raw1, sevenBits);
  compare.folded0 = _mm256_or_si256(compare.low0, caseBit);
  compare.folded1 = _mm256_or_si256(compare.low1, caseBit);
  ChunkMasks masks = MasksByCompare(compare);
  const __m256i endOfFileByte = _mm256_set1_epi8(26);
  const __m256i endOfFile = _mm256_or_si256(_mm256_cmpeq_epi8(raw0, endOfFileByte),
                                            _mm256_cmpeq_epi8(raw1, endOfFileByte));
  if (!_mm256_testz_si256(endOfFile, endOfFile)) [[unlikely]] {
    masks.endOfFile = EndOfFileBytes(bytes);
  }
  return masks;
}

// AVX-512's compares over a whole chunk.
struct Avx512Compare {
  __m512i low, folded;

  [[gnu::target("avx512bw")]] std::uint64_t Low(char c) const {
    return _mm512_cmpeq_epi8_mask(low, _mm512_set1_epi8(c));
  }
  [[gnu::target("avx512bw")]] std::uint64_t Folded(char c) const {
    return _mm512_cmpeq_epi8_mask(folded, _mm512_set1_epi8(c));
  }
  [[gnu::target("avx512bw")]] std::uint64_t Letters() const {
    return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(folded, _mm512_set1_epi8('a')),
                                  _mm512_set1_epi8(26));
  }
};

[[gnu::target("avx512bw")]] inline ChunkMasks ClassifyAvx512(const unsigned char* bytes) {
  const __m512i raw = _mm512_loadu_si512(bytes);
  Avx512Compare compare;
  compare.low = _mm512_and_si512(raw, _mm512_set1_epi8(0x7F));
  compare.folded = _mm512_or_si512(compare.low, _mm512_set1_epi8(0x20));
  ChunkMasks masks = MasksByCompare(compare);
  masks.endOfFile = _mm512_cmpeq_epi8_mask(raw, _mm512_set1_epi8(26));
  return masks;
}

#endif

#ifdef COUNTER_HAS_SIMD128_KERNEL

[[gnu::always_inline]] inline ChunkMasks ClassifySimd128(const unsigned char* bytes) {
  const Simd128Compare compare(bytes);
  ChunkMasks masks = MasksByCompare(compare);
  masks.endOfFile = compare.EndOfFile();
  return masks;
}

#endif

#ifdef COUNTER_HAS_NEON_KERNEL

// The top bits of four 16-byte compare results as one 64-bit mask: each byte keeps its own bit
// of eight, and three rounds of pairwise adds gather them.
inline std::uint64_t MaskNeon(uint8x16_t q0, uint8x16_t q1, uint8x16_t q2, uint8x16_t q3) {
  const uint8x16_t bitOfByte = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t sum01 = vpaddq_u8(vandq_u8(q0, bitOfByte), vandq_u8(q1, bitOfByte));
  const uint8x16_t sum23 = vpaddq_u8(vandq_u8(q2, bitOfByte), vandq_u8(q3, bitOfByte));
  const uint8x16_t sum = vpaddq_u8(sum01, sum23);
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(sum, sum)), 0);
}

// NEON's compares over a chunk's four 16-byte parts.
struct NeonCompare {
  uint8x16_t low[4];
  uint8x16_t folded[4];

  static std::uint64_t Equal(const uint8x16_t (&parts)[4], std::uint8_t c) {
    const uint8x16_t wanted = vdupq_n_u8(c);
    return MaskNeon(vceqq_u8(parts[0], wanted), vceqq_u8(parts[1], wanted),
                    vceqq_u8(parts[2], wanted), vceqq_u8(parts[3], wanted));
  }
  std::uint64_t Low(char c) const { return Equal(low, static_cast<std::uint8_t>(c)); }
  std::uint64_t Folded(char c) const { return Equal(folded, static_cast<std::uint8_t>(c)); }
  std::uint64_t Letters() const {
    const auto letters = [&](int part) {
      return vcltq_u8(vsubq_u8(folded[part], vdupq_n_u8('a')), vdupq_n_u8(26));
    };
    return MaskNeon(letters(0), letters(1), letters(2), letters(3));
  }
};

ChunkMasks ClassifyNeon(const unsigned char* bytes) {
  uint8x16_t raw[4];
  NeonCompare compare;
  for (int part = 0; part < 4; ++part) {
    raw[part] = vld1q_u8(bytes + 16 * part);
    compare.low[part] = vandq_u8(raw[part], vdupq_n_u8(0x7F));
    compare.folded[part] = vorrq_u8(compare.low[part], vdupq_n_u8(0x20));
  }
  ChunkMasks masks = MasksByCompare(compare);
  masks.endOfFile = NeonCompare::Equal(raw, 26);
  return masks;
}

#endif

inline std::uint64_t LowestBit(std::uint64_t x) {
  return x & (~x + 1);
}

// a + b + carry (a single bit anywhere), and whether a carry left the top bit.
inline std::uint64_t AddWithCarry(std::uint64_t a, std::uint64_t b, std::uint64_t carry,
                                  bool& carryOut) {
  const std::uint64_t sum = a + b;
  const std::uint64_t total = sum + carry;
  carryOut = sum < a || total < sum;
  return total;
}

// For bit masks `starts` and `stops` with no bit in common: the stop bits that have a start bit
// (or the incoming carry) since the previous stop bit. Adding the starts to the complement of the
// stops lets each start carry up to the next stop. `carryOut` tells whether a start is pending
// after the last stop.
inline std::uint64_t StopsAfterStarts(std::uint64_t starts, std::uint64_t stops,
                                      std::uint64_t carryIn, bool& carryOut) {
  return AddWithCarry(~stops, starts, carryIn, carryOut) & stops;
}

// The instructions a kernel may use beyond the baseline: pdep to find the n-th bit, popcnt to
// count bits.
struct Isa {
  bool bmi2 = false;
  bool popcnt = false;
};

// Where the compiler's own bit count is one instruction or a few: compiled for it, or on a
// processor where every model has it.
#if defined(__POPCNT__) || !defined(__x86_64__)
constexpr bool kNativePopcnt = true;
#else
constexpr bool kNativePopcnt = false;
#endif

// The number of set bits. Without the instruction, the compiler would call a library function for
// each; adding bits in ever wider fields is quicker inline.
template <Isa kIsa>
[[gnu::always_inline]] inline std::uint64_t BitCount(std::uint64_t x) {
  if constexpr (kIsa.popcnt) {
    return static_cast<std::uint64_t>(std::popcount(x));
  } else {
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return (x * 0x0101010101010101) >> 56;
  }
}

// The n-th lowest set bit of x (n from 1), or 0 when x has fewer. BMI2 finds it in one step.
template <Isa kIsa>
[[gnu::always_inline]] inline std::uint64_t NthBit(std::uint64_t x, std::uint64_t n) {
#ifdef COUNTER_HAS_X86_KERNELS
  if constexpr (kIsa.bmi2) {
    if (n > 64) return 0;
    // Written as assembly: the instruction is there only in the kernels compiled for it, and the
    // intrinsic could not be inlined into this shared code.
    std::uint64_t bit = 0;
    asm("pdepq %2, %1, %0" : "=r"(bit) : "r"(std::uint64_t{1} << (n - 1)), "rm"(x));
    return bit;
  }
#endif
  for (; x != 0 && n > 1; --n) x &= x - 1;
  return LowestBit(x);
}

// Follows a comment of the given depth through the bits `after`, where each underscore makes it
// run over one more line end. Returns the bit of the line end where it ends, with the depth then
// 0, or 0 when it runs on past the chunk, with the depth it has there.
//
// The comment ends at the line end whose rank among the line ends equals the depth plus the
// underscores before it. Starting from the depth-th line end, counting the underscores before the
// guess gives a rank that can only grow, and the first rank that holds is the end. Most comments
// hold no underscore, so the first guess stands.
template <Isa kIsa>
[[gnu::always_inline]] inline std::uint64_t CommentEnd(const ChunkMasks& masks, std::uint64_t after,
                                                       std::uint64_t& depth) {
  const std::uint64_t ends = masks.lineEnd & after;
  const std::uint64_t underscores = masks.underscore & after;
  std::uint64_t rank = depth;
  std::uint64_t end = NthBit<kIsa>(ends, rank);
  auto beforeEnd = BitCount<kIsa>(underscores & (end - 1));
  // Without pdep, a second guess taken at once is cheaper than the mispredicted test of whether
  // it is needed. (With it, the guess's latency costs more.)
  if constexpr (!kIsa.bmi2) {
    rank = depth + beforeEnd;
    end = NthBit<kIsa>(ends, rank);
    beforeEnd = BitCount<kIsa>(underscores & (end - 1));
  }
  while (depth + beforeEnd != rank) {
    rank = depth + beforeEnd;
    end = NthBit<kIsa>(ends, rank);
    beforeEnd = BitCount<kIsa>(underscores & (end - 1));
  }
  // Past the chunk, `beforeEnd` counts every underscore.
  depth = end != 0 ? 0 : depth + beforeEnd - BitCount<kIsa>(ends);
  return end;
}

// The course and counts as the kernels keep them while they count a block: each flag 0 or 1 in a
// whole word, as the rules use it, so that a chunk costs no conversions.
struct WalkState {
  std::uint64_t rArmed;
  std::uint64_t eArmed;
  std::uint64_t hasLetter;
  std::uint64_t commentDepth;
  SourceCounts counts;

  // The course taken apart and put together whole (see ScanCourse).
  static WalkState From(const ScanState& state) {
    const auto& [rArmed, eArmed, hasLetter, commentDepth] = state.course;
    return {rArmed, eArmed, hasLetter, commentDepth, state.counts};
  }
  ScanState Whole() const {
    return {{rArmed != 0, eArmed != 0, hasLetter != 0, commentDepth}, counts};
  }
};

// The walk through one chunk: comments carve it into stretches, each running outside comments up
// to a comment start (or the chunk's end) and on through that comment to its end. It carries the
// course's r, e and comment depth through the chunk.
struct ChunkWalk {
  std::uint64_t rest;  // the bytes not yet looked at
  // Bytes outside comments (a comment's first byte is inside), and the line ends that end
  // comments: they close a line as the line ends outside do, and are neither letters nor colons.
  std::uint64_t outside = 0;
  std::uint64_t rArmed;
  std::uint64_t eArmed;
  std::uint64_t depth = 0;  // of a comment that runs on past the chunk
};

// Walks one stretch, with no branch on what it holds but whether a comment starts and, rarely,
// the comment's underscores. Taken only while bytes are left: with none, e's arming would be lost.
template <Isa kIsa>
[[gnu::always_inline]] inline void WalkStretch(ChunkWalk& walk, const ChunkMasks& masks) {
  // An e arms when an r came after the previous e; only e disarms r. Adding the r bits to the
  // complement of the e bits carries each r up to the next e, whose bit the carry sets. The carry
  // enters at bit 0 when an r is pending and runs up through the bits below `rest`, which are all
  // ones: wherever a carry comes in, an r is pending.
  const std::uint64_t eBits = masks.e & walk.rest;
  bool rPendingAtEnd = false;
  const std::uint64_t sum = AddWithCarry(~eBits, masks.r & walk.rest, walk.rArmed, rPendingAtEnd);
  const std::uint64_t armingE = sum & eBits;
  // The first m with e armed, or the first apostrophe, starts a comment.
  const std::uint64_t mAllowed =
      (walk.rest & (std::uint64_t{0} - walk.eArmed)) | (std::uint64_t{0} - LowestBit(armingE));
  const std::uint64_t start = LowestBit((masks.m & mAllowed) | (masks.apostrophe & walk.rest));
  const std::uint64_t beforeStart = start - 1;  // all ones when no comment starts
  walk.outside |= walk.rest & beforeStart;
  // e is armed at the stretch's end when it was from the start or an arming e lies before the
  // comment's first byte (never an e itself), which is where the m it allows begin; but not after
  // an m started the comment. Bitwise rather than logical operators: no branches on such
  // unpredictable conditions.
  walk.eArmed = ((masks.m & start) == 0) & ((mAllowed & (beforeStart | start)) != 0);
  if (start == 0) {
    walk.rArmed = rPendingAtEnd;
    walk.rest = 0;
    return;
  }
  // The comment's first byte is neither r nor e, so its bit of the sum is clear only where a
  // carry came in.
  walk.rArmed = (sum & start) == 0;
  // Mostly the comment ends at the next line end, with no underscore before it.
  const std::uint64_t after = std::uint64_t{0} - (start << 1);
  std::uint64_t end = LowestBit(masks.lineEnd & after);
  std::uint64_t depth = end == 0;
  if ((masks.underscore & after & (end - 1)) != 0) {
    depth = 1;
    end = CommentEnd<kIsa>(masks, after, depth);
  }
  walk.depth |= depth;
  walk.outside |= end;
  walk.rest = ~((end << 1) - 1);
}

// Starts the walk of a chunk from the course: a comment that runs on into the chunk is followed
// first, and the rest of the chunk lies after it.
template <Isa kIsa>
[[gnu::always_inline]] inline ChunkWalk BeginWalk(const WalkState& state, const ChunkMasks& masks) {
  ChunkWalk walk{.rest = ~std::uint64_t{0}, .rArmed = state.rArmed, .eArmed = state.eArmed};
  if (state.commentDepth != 0) {
    walk.depth = state.commentDepth;
    const std::uint64_t end = CommentEnd<kIsa>(masks, ~std::uint64_t{0}, walk.depth);
    walk.outside = end;
    walk.rest = ~((end << 1) - 1);
  }
  return walk;
}

// Ends the walk of a chunk: the course at its end, and the lines and colons it counted, once it
// is known which bytes lie outside comments and which line ends close a line.
template <Isa kIsa>
[[gnu::always_inline]] inline void EndWalk(WalkState& state, const ChunkMasks& masks,
                                           const ChunkWalk& walk) {
  const std::uint64_t lineEnds = masks.lineEnd & walk.outside;
  const std::uint64_t letters = masks.countedLetter & walk.outside;
  state.counts.colons += BitCount<kIsa>(masks.colon & walk.outside);
  bool letterPending = false;
  const std::uint64_t counted = StopsAfterStarts(letters, lineEnds, state.hasLetter, letterPending);
  state.counts.lines += BitCount<kIsa>(counted);
  state.rArmed = walk.rArmed;
  state.eArmed = walk.eArmed;
  state.hasLetter = letterPending;
  state.commentDepth = walk.depth;
}

// Runs the counting rules over one chunk.
//
// In real source, whether a comment runs into a chunk or starts in it is close to a coin toss, so
// the walk's branches are mispredicted about once a chunk: that costs as much as sorting the
// chunk's bytes. A branch-free walk is still slower. Each chunk would then wait for the previous
// chunk's comments to be followed to their ends, and that takes longer than the mispredictions.
template <Isa kIsa>
[[gnu::always_inline]] inline void CountChunk(WalkState& state, const ChunkMasks& masks) {
  ChunkWalk walk = BeginWalk<kIsa>(state, masks);
  while (walk.rest != 0) WalkStretch<kIsa>(walk, masks);
  EndWalk<kIsa>(state, masks, walk);
}

// Counts one chunk. False when it holds the end-of-file byte: then only the bytes before it count.
template <Isa kIsa>
[[gnu::always_inline]] inline bool CountChunkUpToEnd(WalkState& state, ChunkMasks masks) {
  if (masks.endOfFile == 0) [[likely]] {
    CountChunk<kIsa>(state, masks);
    return true;
  }
  const std::uint64_t before = LowestBit(masks.endOfFile) - 1;
  masks.lineEnd &= before;
  masks.colon &= before;
  masks.apostrophe &= before;
  masks.underscore &= before;
  masks.r &= before;
  masks.e &= before;
  masks.m &= before;
  masks.countedLetter &= before;
  CountChunk<kIsa>(state, masks);
  return false;
}

// Counts the bytes that do not fill a whole chunk. Zero bytes change nothing, so they pad it.
bool CountTail(WalkState& state, const unsigned char* bytes, std::size_t size) {
  unsigned char chunk[64] = {};
  std::memcpy(chunk, bytes, size);
  return CountChunkUpToEnd<Isa{}>(state, ClassifyPortable(chunk));
}

// The processor's own prefetcher does not run far enough ahead of the counting to keep the
// memory bus busy: asking for the bytes a few kilobytes on makes the scan of a large file a third
// faster. A prefetch past the end of the bytes is harmless: it never faults.
inline void FetchAhead(const unsigned char* bytes) {
  constexpr std::uintptr_t kPrefetchDistance = 4096;
  __builtin_prefetch(
      reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(bytes) + kPrefetchDistance));
}

using Classifier = ChunkMasks (*)(const unsigned char*);

// Counts the bytes chunk after chunk. The state is copied into a local: the compiler can keep it
// in registers, since no byte read from the buffer can alias it.
template <Classifier kClassify, Isa kIsa>
[[gnu::always_inline]] inline bool CountChunkByChunk(ScanState& shared, const unsigned char* bytes,
                                                     std::size_t size) {
  WalkState state = WalkState::From(shared);
  std::size_t done = 0;
  bool more = true;
  for (; done + 64 <= size; done += 64) {
    FetchAhead(bytes + done);
    if (!CountChunkUpToEnd<kIsa>(state, kClassify(bytes + done))) [[unlikely]] {
      more = false;
      break;
    }
  }
  if (more && done < size) more = CountTail(state, bytes + done, size - done);
  shared = state.Whole();
  return more;
}

// Each kernel's loops are compiled for its instruction set, with the classifier inlined.
#define COUNTER_KERNEL(Name, kClassify, kIsa, Target)                            \
  [[Target]] bool CountBlock##Name(ScanState& state, const unsigned char* bytes, \
                                   std::size_t size) {                           \
    return CountChunkByChunk<kClassify, kIsa>(state, bytes, size);               \
  }

COUNTER_KERNEL(Portable, ClassifyPortable, (Isa{false, kNativePopcnt}), )
#ifdef COUNTER_HAS_X86_KERNELS
COUNTER_KERNEL(Sse2, ClassifySse2, (Isa{false, true}), gnu::target("popcnt"))
COUNTER_KERNEL(Avx2, ClassifyAvx2, (Isa{true, true}), gnu::target("avx2,bmi,bmi2,popcnt"))
COUNTER_KERNEL(Avx512, ClassifyAvx512, (Isa{true, true}), gnu::target("avx512bw,bmi,bmi2,popcnt"))
#endif
#ifdef COUNTER_HAS_NEON_KERNEL
COUNTER_KERNEL(Neon, ClassifyNeon, (Isa{false, true}), )
#endif
#ifdef COUNTER_HAS_SIMD128_KERNEL
COUNTER_KERNEL(Simd128, ClassifySimd128, (Isa{false, true}), )
#endif
#undef COUNTER_KERNEL

}  // namespace

BlockCounter BlockCounterFor(ClassifyKernel kernel) {
  switch (kernel) {
#ifdef COUNTER_HAS_X86_KERNELS
    case ClassifyKernel::kSse2:
      return CountBlockSse2;
    case ClassifyKernel::kAvx2:
      return CountBlockAvx2;
    case ClassifyKernel::kAvx512:
      return CountBlockAvx512;
    case ClassifyKernel::kAvx512Lanes:
      return [](ScanState& state, const unsigned char* bytes, std::size_t size) {
        return CountBlockInLanes(state, bytes, size);
      };
#endif
#ifdef COUNTER_HAS_NEON_KERNEL
    case ClassifyKernel::kNeon:
      return CountBlockNeon;
#endif
#ifdef COUNTER_HAS_SIMD128_KERNEL
    case ClassifyKernel::kSimd128:
      return CountBlockSimd128;
#endif
    default:
      return CountBlockPortable;
  }
}

ClassifyKernel FastestKernel() {
  static const ClassifyKernel kFastest = SupportedKernels().back();
  return kFastest;
}

std::vector<ClassifyKernel> SupportedKernels() {
  std::vector<ClassifyKernel> kernels{ClassifyKernel::kPortable};
#ifdef COUNTER_HAS_NEON_KERNEL
  kernels.push_back(ClassifyKernel::kNeon);
#endif
#ifdef COUNTER_HAS_SIMD128_KERNEL
  kernels.push_back(ClassifyKernel::kSimd128);
#endif
#ifdef COUNTER_HAS_X86_KERNELS
  // The vector kernels also count bits with POPCNT, and the later ones find bits with BMI2,
  // which every such processor has in practice.
  if (!__builtin_cpu_supports("popcnt")) return kernels;
  kernels.push_back(ClassifyKernel::kSse2);
  if (!__builtin_cpu_supports("bmi2")) return kernels;
  if (__builtin_cpu_supports("avx2")) kernels.push_back(ClassifyKernel::kAvx2);
  if (!__builtin_cpu_supports("avx512bw")) return kernels;
  kernels.push_back(ClassifyKernel::kAvx512);
  if (__builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("gfni")) {
    kernels.push_back(ClassifyKernel::kAvx512Lanes);
  }
#endif
  return kernels;
}

const char* KernelName(ClassifyKernel kernel) {
  switch (kernel) {
    case ClassifyKernel::kPortable:
      return "portable";
    case ClassifyKernel::kSse2:
      return "sse2";
    case ClassifyKernel::kAvx2:
      return "avx2";
    case ClassifyKernel::kAvx512:
      return "avx512";
    case ClassifyKernel::kAvx512Lanes:
      return "lanes";
    case ClassifyKernel::kNeon:
      return "neon";
    case ClassifyKernel::kSimd128:
      return "simd128";
  }
  return "?";
}
