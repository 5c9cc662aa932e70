#include "scanner.h"

#include <array>
#include <bit>
#include <cstring>

#include "block_counter.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define COUNTER_HAS_X86_KERNELS 1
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
  std::uint64_t letter = 0;  // any letter, r, e and m included
  std::uint64_t endOfFile = 0;
};

enum ByteClass : std::uint16_t {
  kLineEnd = 1 << 0,
  kColon = 1 << 1,
  kApostrophe = 1 << 2,
  kUnderscore = 1 << 3,
  kR = 1 << 4,
  kE = 1 << 5,
  kM = 1 << 6,
  kLetter = 1 << 7,
  kEndOfFile = 1 << 8,
};

constexpr std::array<std::uint16_t, 256> MakeClassTable() {
  std::array<std::uint16_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const int low = byte & 0x7F;
    const int folded = (low >= 'A' && low <= 'Z') ? low + ('a' - 'A') : low;
    std::uint16_t classes = 0;
    if (byte == 26) classes |= kEndOfFile;
    if (low == '\n') classes |= kLineEnd;
    if (low == ':') classes |= kColon;
    if (low == '\'') classes |= kApostrophe;
    if (low == '_') classes |= kUnderscore;
    if (folded >= 'a' && folded <= 'z') classes |= kLetter;
    if (folded == 'r') classes |= kR;
    if (folded == 'e') classes |= kE;
    if (folded == 'm') classes |= kM;
    table[byte] = classes;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kClassTable = MakeClassTable();

ChunkMasks ClassifyPortable(const unsigned char* bytes) {
  ChunkMasks masks;
  for (int i = 0; i < 64; ++i) {
    const unsigned classes = kClassTable[bytes[i]];
    const auto bit = [&](unsigned cls) { return std::uint64_t{(classes & cls) != 0} << i; };
    masks.lineEnd |= bit(kLineEnd);
    masks.colon |= bit(kColon);
    masks.apostrophe |= bit(kApostrophe);
    masks.underscore |= bit(kUnderscore);
    masks.r |= bit(kR);
    masks.e |= bit(kE);
    masks.m |= bit(kM);
    masks.letter |= bit(kLetter);
    masks.endOfFile |= bit(kEndOfFile);
  }
  return masks;
}

#ifdef COUNTER_HAS_X86_KERNELS

ChunkMasks ClassifySse2(const unsigned char* bytes) {
  ChunkMasks masks;
  for (int part = 0; part < 4; ++part) {
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    const __m128i low = _mm_and_si128(raw, _mm_set1_epi8(0x7F));
    const __m128i folded = _mm_or_si128(low, _mm_set1_epi8(0x20));
    const auto bits = [part](__m128i selected) {
      return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(selected))} << (16 * part);
    };
    const auto equal = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    masks.lineEnd |= bits(equal(low, '\n'));
    masks.colon |= bits(equal(low, ':'));
    masks.apostrophe |= bits(equal(low, '\''));
    masks.underscore |= bits(equal(low, '_'));
    masks.r |= bits(equal(folded, 'r'));
    masks.e |= bits(equal(folded, 'e'));
    masks.m |= bits(equal(folded, 'm'));
    masks.letter |= bits(_mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)),
                                       _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1))));
    masks.endOfFile |= bits(equal(raw, 26));
  }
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

[[gnu::target("avx2")]] inline ChunkMasks ClassifyAvx2(const unsigned char* bytes) {
  const __m256i raw0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i raw1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  const __m256i sevenBits = _mm256_set1_epi8(0x7F);
  const __m256i low0 = _mm256_and_si256(raw0, sevenBits);
  const __m256i low1 = _mm256_and_si256(raw1, sevenBits);
  const __m256i caseBit = _mm256_set1_epi8(0x20);
  const __m256i folded0 = _mm256_or_si256(low0, caseBit);
  const __m256i folded1 = _mm256_or_si256(low1, caseBit);
  const __m256i beforeA = _mm256_set1_epi8('a' - 1);
  const __m256i afterZ = _mm256_set1_epi8('z' + 1);
  ChunkMasks masks;
  masks.lineEnd = EqualAvx2(low0, low1, '\n');
  masks.colon = EqualAvx2(low0, low1, ':');
  masks.apostrophe = EqualAvx2(low0, low1, '\'');
  masks.underscore = EqualAvx2(low0, low1, '_');
  masks.r = EqualAvx2(folded0, folded1, 'r');
  masks.e = EqualAvx2(folded0, folded1, 'e');
  masks.m = EqualAvx2(folded0, folded1, 'm');
  masks.letter = JoinAvx2(
      _mm256_and_si256(_mm256_cmpgt_epi8(folded0, beforeA), _mm256_cmpgt_epi8(afterZ, folded0)),
      _mm256_and_si256(_mm256_cmpgt_epi8(folded1, beforeA), _mm256_cmpgt_epi8(afterZ, folded1)));
  masks.endOfFile = EqualAvx2(raw0, raw1, 26);
  return masks;
}

[[gnu::target("avx512bw")]] inline ChunkMasks ClassifyAvx512(const unsigned char* bytes) {
  const __m512i raw = _mm512_loadu_si512(bytes);
  const __m512i low = _mm512_and_si512(raw, _mm512_set1_epi8(0x7F));
  const __m512i folded = _mm512_or_si512(low, _mm512_set1_epi8(0x20));
  ChunkMasks masks;
  masks.lineEnd = _mm512_cmpeq_epi8_mask(low, _mm512_set1_epi8('\n'));
  masks.colon = _mm512_cmpeq_epi8_mask(low, _mm512_set1_epi8(':'));
  masks.apostrophe = _mm512_cmpeq_epi8_mask(low, _mm512_set1_epi8('\''));
  masks.underscore = _mm512_cmpeq_epi8_mask(low, _mm512_set1_epi8('_'));
  masks.r = _mm512_cmpeq_epi8_mask(folded, _mm512_set1_epi8('r'));
  masks.e = _mm512_cmpeq_epi8_mask(folded, _mm512_set1_epi8('e'));
  masks.m = _mm512_cmpeq_epi8_mask(folded, _mm512_set1_epi8('m'));
  masks.letter =
      _mm512_cmplt_epu8_mask(_mm512_sub_epi8(folded, _mm512_set1_epi8('a')), _mm512_set1_epi8(26));
  masks.endOfFile = _mm512_cmpeq_epi8_mask(raw, _mm512_set1_epi8(26));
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
// stops lets each start carry up to the next stop. `carry_out` tells whether a start is pending
// after the last stop.
inline std::uint64_t StopsAfterStarts(std::uint64_t starts, std::uint64_t stops,
                                      std::uint64_t carryIn, bool& carryOut) {
  return AddWithCarry(~stops, starts, carryIn, carryOut) & stops;
}

// The n-th lowest set bit of x (n from 1), or 0 when x has fewer. BMI2 finds it in one step.
template <bool kBmi2>
[[gnu::always_inline]] inline std::uint64_t NthBit(std::uint64_t x, std::uint64_t n) {
#ifdef COUNTER_HAS_X86_KERNELS
  if constexpr (kBmi2) {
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
template <bool kBmi2>
[[gnu::always_inline]] inline std::uint64_t CommentEnd(const ChunkMasks& masks, std::uint64_t after,
                                                       std::uint64_t& depth) {
  const std::uint64_t ends = masks.lineEnd & after;
  const std::uint64_t underscores = masks.underscore & after;
  std::uint64_t rank = depth;
  std::uint64_t end = NthBit<kBmi2>(ends, rank);
  auto beforeEnd = static_cast<std::uint64_t>(std::popcount(underscores & (end - 1)));
  while (depth + beforeEnd != rank) {
    rank = depth + beforeEnd;
    end = NthBit<kBmi2>(ends, rank);
    beforeEnd = static_cast<std::uint64_t>(std::popcount(underscores & (end - 1)));
  }
  // Past the chunk, `before_end` counts every underscore.
  depth = end != 0 ? 0 : depth + beforeEnd - static_cast<std::uint64_t>(std::popcount(ends));
  return end;
}

// The walk through one chunk: comments carve it into stretches, each running outside comments up
// to a comment start (or the chunk's end) and on through that comment to its end.
struct ChunkWalk {
  std::uint64_t rest;          // the bytes not yet looked at
  std::uint64_t outside = 0;   // bytes outside comments (a comment's first byte is inside)
  std::uint64_t lineEnds = 0;  // line ends that end a comment
  std::uint64_t rArmed;
  std::uint64_t eArmed;
  std::uint64_t depth = 0;  // of a comment that runs on past the chunk
};

// Walks one stretch, with no branch on what it holds but the comment's underscores.
template <bool kBmi2>
[[gnu::always_inline]] inline void WalkStretch(ChunkWalk& walk, const ChunkMasks& masks) {
  // An e arms when an r came after the previous e; only e disarms r. The carry enters at bit 0
  // and runs up through the bits below `rest`, which are all ones.
  bool unusedCarry = false;
  const std::uint64_t armingE =
      StopsAfterStarts(masks.r & walk.rest, masks.e & walk.rest, walk.rArmed, unusedCarry);
  // The first m with e armed, or the first apostrophe, starts a comment.
  const std::uint64_t mAllowed =
      (walk.rest & (std::uint64_t{0} - walk.eArmed)) | (std::uint64_t{0} - LowestBit(armingE));
  const std::uint64_t start = LowestBit((masks.m & mAllowed) | (masks.apostrophe & walk.rest));
  const std::uint64_t segment = walk.rest & (start - 1);  // all the rest when no comment starts
  walk.outside |= segment;
  // r is armed when the last of the r and e bits is an r: the r bits then form the greater
  // number. Bitwise rather than logical operators: no branches on such unpredictable conditions.
  const std::uint64_t rBits = masks.r & segment;
  const std::uint64_t eBits = masks.e & segment;
  walk.rArmed = (rBits > eBits) | (walk.rArmed & ((rBits | eBits) == 0));
  walk.eArmed = ((masks.m & start) == 0) & (walk.eArmed | ((armingE & segment) != 0));
  // Without a start, nothing lies above it: no end, and nothing left.
  std::uint64_t depth = 1;
  const std::uint64_t end = CommentEnd<kBmi2>(masks, std::uint64_t{0} - (start << 1), depth);
  walk.depth |= depth & (std::uint64_t{0} - (start != 0));
  walk.lineEnds |= end;
  walk.rest = ~((end << 1) - 1);
}

// Counts the lines and colons of a chunk, once it is known which bytes lie outside comments and
// which line ends close a line (outside, or ending a comment).
[[gnu::always_inline]] inline void CountOutside(ScanState& state, const ChunkMasks& masks,
                                                std::uint64_t outside, std::uint64_t lineEnds) {
  lineEnds |= masks.lineEnd & outside;
  const std::uint64_t letters = masks.letter & ~masks.r & ~masks.e & outside;
  state.counts.colons += static_cast<std::uint64_t>(std::popcount(masks.colon & outside));
  bool letterPending = false;
  const std::uint64_t counted =
      StopsAfterStarts(letters, lineEnds, std::uint64_t{state.hasLetter}, letterPending);
  state.counts.lines += static_cast<std::uint64_t>(std::popcount(counted));
  state.hasLetter = letterPending;
}

// Runs the counting rules over one chunk. False once the end-of-file byte has been met.
template <bool kBmi2>
[[gnu::always_inline]] inline bool CountChunk(ScanState& state, ChunkMasks masks) {
  bool more = true;
  if (masks.endOfFile != 0) {
    const std::uint64_t before = LowestBit(masks.endOfFile) - 1;
    masks.lineEnd &= before;
    masks.colon &= before;
    masks.apostrophe &= before;
    masks.underscore &= before;
    masks.r &= before;
    masks.e &= before;
    masks.m &= before;
    masks.letter &= before;
    more = false;
  }
  ChunkWalk walk{.rest = ~std::uint64_t{0}, .rArmed = state.rArmed, .eArmed = state.eArmed};
  if (state.commentDepth != 0) {
    walk.depth = state.commentDepth;
    const std::uint64_t end = CommentEnd<kBmi2>(masks, ~std::uint64_t{0}, walk.depth);
    walk.lineEnds = end;
    walk.rest = ~((end << 1) - 1);
  }
  while (walk.rest != 0) WalkStretch<kBmi2>(walk, masks);
  state.rArmed = walk.rArmed != 0;
  state.eArmed = walk.eArmed != 0;
  state.commentDepth = walk.depth;
  CountOutside(state, masks, walk.outside, walk.lineEnds);
  return more;
}

// Counts the bytes that do not fill a whole chunk. Zero bytes change nothing, so they pad it.
bool CountTail(ScanState& state, const unsigned char* bytes, std::size_t size) {
  unsigned char chunk[64] = {};
  std::memcpy(chunk, bytes, size);
  return CountChunk<false>(state, ClassifyPortable(chunk));
}

// The processor's own prefetcher does not run far enough ahead of the counting to keep the
// memory bus busy: asking for the bytes a few kilobytes on makes the scan of a large file a third
// faster. A prefetch past the end of the bytes is harmless: it never faults.
inline void FetchAhead(const unsigned char* bytes) {
  constexpr std::uintptr_t kPrefetchDistance = 4096;
  __builtin_prefetch(
      reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(bytes) + kPrefetchDistance));
}

// Each kernel has its own block loop so that the classifier is inlined with its instruction set.
// The state is copied into a local for the block: the compiler can keep it in registers, since
// no byte read from the buffer can alias it.

bool CountBlockPortable(ScanState& shared, const unsigned char* bytes, std::size_t size) {
  ScanState state = shared;
  std::size_t done = 0;
  bool more = true;
  for (; more && done + 64 <= size; done += 64) {
    FetchAhead(bytes + done);
    more = CountChunk<false>(state, ClassifyPortable(bytes + done));
  }
  if (more && done < size) more = CountTail(state, bytes + done, size - done);
  shared = state;
  return more;
}

#ifdef COUNTER_HAS_X86_KERNELS

bool CountBlockSse2(ScanState& shared, const unsigned char* bytes, std::size_t size) {
  ScanState state = shared;
  std::size_t done = 0;
  bool more = true;
  for (; more && done + 64 <= size; done += 64) {
    FetchAhead(bytes + done);
    more = CountChunk<false>(state, ClassifySse2(bytes + done));
  }
  if (more && done < size) more = CountTail(state, bytes + done, size - done);
  shared = state;
  return more;
}

[[gnu::target("avx2,bmi,bmi2,popcnt")]] bool CountBlockAvx2(ScanState& shared,
                                                            const unsigned char* bytes,
                                                            std::size_t size) {
  ScanState state = shared;
  std::size_t done = 0;
  bool more = true;
  for (; more && done + 64 <= size; done += 64) {
    FetchAhead(bytes + done);
    more = CountChunk<true>(state, ClassifyAvx2(bytes + done));
  }
  if (more && done < size) more = CountTail(state, bytes + done, size - done);
  shared = state;
  return more;
}

[[gnu::target("avx512bw,bmi,bmi2,popcnt")]] bool CountBlockAvx512(ScanState& shared,
                                                                  const unsigned char* bytes,
                                                                  std::size_t size) {
  ScanState state = shared;
  std::size_t done = 0;
  bool more = true;
  for (; more && done + 64 <= size; done += 64) {
    FetchAhead(bytes + done);
    more = CountChunk<true>(state, ClassifyAvx512(bytes + done));
  }
  if (more && done < size) more = CountTail(state, bytes + done, size - done);
  shared = state;
  return more;
}

#endif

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
      return CountBlockInLanes;
#endif
    default:
      return CountBlockPortable;
  }
}

std::vector<ClassifyKernel> SupportedKernels() {
  std::vector<ClassifyKernel> kernels{ClassifyKernel::kPortable};
#ifdef COUNTER_HAS_X86_KERNELS
  kernels.push_back(ClassifyKernel::kSse2);
  // The vector kernels also find bits with BMI2, which every such processor has in practice.
  if (!__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("popcnt")) return kernels;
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
      return "avx512 lanes";
  }
  return "?";
}
