// SPDX-License-Identifier: MIT
// The lanes kernel: a block is cut into eight slices, and eight scans run side by side, one in each
// 64-bit lane of the AVX-512 registers, 64 bytes of each slice per step. The slices are joined as
// the parts of a large file are (scan_join.h).
//
// Each step first turns 8 x 64 bytes into one mask register per character class whose lane k
// holds the mask of slice k: a table lookup gives each byte its class bits, an affine transform
// over GF(2) turns each 8 x 8 block of bits on its side, and shuffles bring the bytes of each
// class together. The rules then run as in the single scan, with lane masks for the flags; a
// comment is followed one line end at a time, for as many rounds as the deepest lane needs.
#include <algorithm>
#include <array>
#include <cstdint>

#include "counter/block_counter.h"
#include "counter/scan_join.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

constexpr int kLanes = 8;
constexpr std::size_t kChunk = kSliceChunk;
constexpr int kCheckpoints = kSliceCheckpoints;

// The classes of each byte's low 7 bits (ClassesOf), for a lookup in two registers.
constexpr std::array<std::uint8_t, 128> MakeLaneClassTable() {
  std::array<std::uint8_t, 128> table{};
  for (int c = 0; c < 128; ++c) table[c] = ClassesOf(c);
  return table;
}

alignas(64) constexpr std::array<std::uint8_t, 128> kLaneClassTable = MakeLaneClassTable();

// Byte 8j + q takes byte 8q + j: qword j then holds byte j of every qword, one class's mask.
constexpr std::array<std::uint8_t, 64> MakeGatherClassBytes() {
  std::array<std::uint8_t, 64> index{};
  for (int j = 0; j < 8; ++j) {
    for (int q = 0; q < 8; ++q) index[8 * j + q] = static_cast<std::uint8_t>(8 * q + j);
  }
  return index;
}

alignas(64) constexpr std::array<std::uint8_t, 64> kGatherClassBytes = MakeGatherClassBytes();

// The qword indices of one stage of an 8 x 8 qword transpose, which swaps bit `stage` of the
// register number with bit `stage` of the qword number. `upper` picks the register of the pair
// whose number has that bit set.
constexpr std::array<std::uint64_t, 8> MakeTransposeStage(int stage, bool upper) {
  std::array<std::uint64_t, 8> index{};
  const int bit = 1 << stage;
  for (int p = 0; p < 8; ++p) {
    const bool fromSecond = (p & bit) != 0;
    if (!upper) index[p] = fromSecond ? 8 + (p & ~bit) : p;
    if (upper) index[p] = fromSecond ? 8 + p : (p | bit);
  }
  return index;
}

struct TransposeIndices {
  std::array<std::array<std::uint64_t, 8>, 3> lower;
  std::array<std::array<std::uint64_t, 8>, 3> upper;
};

constexpr TransposeIndices MakeTransposeIndices() {
  TransposeIndices indices{};
  for (int stage = 0; stage < 3; ++stage) {
    indices.lower[stage] = MakeTransposeStage(stage, false);
    indices.upper[stage] = MakeTransposeStage(stage, true);
  }
  return indices;
}

alignas(64) constexpr TransposeIndices kTranspose = MakeTransposeIndices();

// The instructions of the kernel (what SupportedKernels() checks for); the helpers are inlined
// into the one loop that runs them.
#define LANES_ISA \
  gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vpopcntdq,gfni,bmi,bmi2,popcnt")
#define LANES_INLINE LANES_ISA, gnu::always_inline

// One mask per class, lane k for slice k.
struct LaneMasks {
  __m512i lineEnd, colon, apostrophe, underscore, r, e, m, countedLetter;
};

// The state of the eight scans: flags as lane masks, the rest one qword per lane.
struct LaneState {
  __mmask8 rArmed = 0;
  __mmask8 eArmed = 0;
  __mmask8 hasLetter = 0;
  __m512i depth;
  __m512i lines;
  __m512i colons;
};

// The lane states as plain numbers, to record them and to join one lane at a time.
struct LaneStateArrays {
  alignas(64) std::uint64_t depth[kLanes];
  alignas(64) std::uint64_t lines[kLanes];
  alignas(64) std::uint64_t colons[kLanes];
  std::uint8_t rArmed;
  std::uint8_t eArmed;
  std::uint8_t hasLetter;

  [[LANES_INLINE]] void Store(const LaneState& state) {
    _mm512_store_si512(depth, state.depth);
    _mm512_store_si512(lines, state.lines);
    _mm512_store_si512(colons, state.colons);
    rArmed = state.rArmed;
    eArmed = state.eArmed;
    hasLetter = state.hasLetter;
  }

  [[LANES_INLINE]] LaneState Load() const {
    return {rArmed,
            eArmed,
            hasLetter,
            _mm512_load_si512(depth),
            _mm512_load_si512(lines),
            _mm512_load_si512(colons)};
  }

  // Lane `lane` as a scan state, counts included. The course is put together and taken apart
  // whole (see ScanCourse).
  ScanState Lane(int lane) const {
    return {{(rArmed >> lane & 1) != 0, (eArmed >> lane & 1) != 0, (hasLetter >> lane & 1) != 0,
             depth[lane]},
            {lines[lane], colons[lane]}};
  }

  void SetLane(int lane, const ScanState& state) {
    const auto& [laneR, laneE, laneLetter, laneDepth] = state.course;
    const auto bit = static_cast<std::uint8_t>(1 << lane);
    rArmed = static_cast<std::uint8_t>((rArmed & ~bit) | (laneR ? bit : 0));
    eArmed = static_cast<std::uint8_t>((eArmed & ~bit) | (laneE ? bit : 0));
    hasLetter = static_cast<std::uint8_t>((hasLetter & ~bit) | (laneLetter ? bit : 0));
    depth[lane] = laneDepth;
    lines[lane] = state.counts.lines;
    colons[lane] = state.counts.colons;
  }
};

// Sorts the 64 bytes at `bytes` and at the same place in each following slice into the class
// masks, and clears bits of `noEndOfFile` where a byte 26 lies.
[[LANES_INLINE]] inline LaneMasks ClassifyLanes(const unsigned char* bytes, std::size_t slice,
                                                __mmask64& noEndOfFile) {
  const __m512i tableLow = _mm512_load_si512(kLaneClassTable.data());
  const __m512i tableHigh = _mm512_load_si512(kLaneClassTable.data() + 64);
  // Turns the bytes of each qword back to front, so that the transform below puts byte i of the
  // qword at bit i.
  const __m512i backToFront = _mm512_set4_epi32(0x08090A0B, 0x0C0D0E0F, 0x00010203, 0x04050607);
  const __m512i gatherClasses = _mm512_load_si512(kGatherClassBytes.data());
  // Row j of the matrix picks class bit j.
  const __m512i pickClass = _mm512_set1_epi64(0x8040201008040201);
  const __m512i endOfFile = _mm512_set1_epi8(26);
  __m512i rows[kLanes];
  for (int lane = 0; lane < kLanes; ++lane) {
    const __m512i raw = _mm512_loadu_si512(bytes + lane * slice);
    noEndOfFile = _mm512_mask_cmpneq_epi8_mask(noEndOfFile, raw, endOfFile);
    // The lookup reads only the low 7 bits of each byte, as the reading rules do.
    const __m512i classes = _mm512_permutex2var_epi8(tableLow, raw, tableHigh);
    const __m512i bits =
        _mm512_gf2p8affine_epi64_epi8(pickClass, _mm512_shuffle_epi8(classes, backToFront), 0);
    rows[lane] = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, gatherClasses, bits);
  }
  // Row k holds slice k's masks, class by class: turn the 8 x 8 qwords so that row j holds class
  // j's masks, slice by slice.
  for (int stage = 0; stage < 3; ++stage) {
    const __m512i lower = _mm512_load_si512(kTranspose.lower[stage].data());
    const __m512i upper = _mm512_load_si512(kTranspose.upper[stage].data());
    const int bit = 1 << stage;
    for (int row = 0; row < kLanes; ++row) {
      if ((row & bit) != 0) continue;
      const __m512i first = rows[row];
      const __m512i second = rows[row | bit];
      rows[row] = _mm512_permutex2var_epi64(first, lower, second);
      rows[row | bit] = _mm512_permutex2var_epi64(first, upper, second);
    }
  }
  return {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7]};
}

[[LANES_INLINE]] inline __m512i Lowest(__m512i x) {
  return _mm512_and_si512(x, _mm512_sub_epi64(_mm512_setzero_si512(), x));
}

// The bits above the single bit `bit` (none when it is 0).
[[LANES_INLINE]] inline __m512i Above(__m512i bit) {
  return _mm512_sub_epi64(_mm512_setzero_si512(), _mm512_add_epi64(bit, bit));
}

[[LANES_INLINE]] inline __mmask8 NonZero(__m512i x) {
  return _mm512_test_epi64_mask(x, x);
}

// Follows the comments of the lanes in `active` through the bits `after`, each with the line ends
// still to pass in `depth`: an underscore adds one, a line end takes one. Returns the bit of the
// line end where each comment ends (depth then 0), or 0 where it runs on past the chunk with the
// depth it has there. One round per line end passed.
[[LANES_INLINE]] inline __m512i FollowComments(const LaneMasks& masks, __m512i after,
                                               __m512i& depth, __mmask8 active) {
  const __m512i one = _mm512_set1_epi64(1);
  __m512i end = _mm512_setzero_si512();
  while (active != 0) {
    const __m512i next = Lowest(_mm512_and_si512(masks.lineEnd, after));
    const __m512i underscores =
        _mm512_and_si512(_mm512_and_si512(masks.underscore, after), _mm512_sub_epi64(next, one));
    depth = _mm512_mask_add_epi64(depth, active, depth, _mm512_popcnt_epi64(underscores));
    const __mmask8 passed = active & NonZero(next);
    depth = _mm512_mask_sub_epi64(depth, passed, depth, one);
    const __mmask8 ended = passed & _mm512_testn_epi64_mask(depth, depth);
    end = _mm512_mask_mov_epi64(end, ended, next);
    after = Above(next);
    active = passed & ~ended;
  }
  return end;
}

// Counts one chunk of each slice.
[[LANES_INLINE]] inline void CountLaneChunks(LaneState& state, const LaneMasks& masks) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i one = _mm512_set1_epi64(1);
  // A comment that runs on into the chunk is followed first; the rest of the chunk lies after it.
  __m512i depth = state.depth;
  const __mmask8 inComment = NonZero(depth);
  __m512i lineEnds = FollowComments(masks, _mm512_set1_epi64(-1), depth, inComment);
  __m512i rest = _mm512_mask_mov_epi64(_mm512_set1_epi64(-1), inComment, Above(lineEnds));
  __m512i outside = zero;
  __mmask8 rArmed = state.rArmed;
  __mmask8 eArmed = state.eArmed;

  // Each round runs outside comments up to a comment start, then on through that comment.
  while (NonZero(rest) != 0) {
    const __m512i r = _mm512_and_si512(masks.r, rest);
    const __m512i e = _mm512_and_si512(masks.e, rest);
    // An e arms when an r came after the previous e; the armed r enters as a carry at bit 0 and
    // runs up through the bits below `rest`.
    const __m512i sum = _mm512_add_epi64(_mm512_xor_si512(e, _mm512_set1_epi64(-1)), r);
    const __m512i armingE = _mm512_and_si512(_mm512_mask_add_epi64(sum, rArmed, sum, one), e);
    const __m512i mAllowed = _mm512_or_si512(_mm512_maskz_mov_epi64(eArmed, rest),
                                             _mm512_sub_epi64(zero, Lowest(armingE)));
    const __m512i start = Lowest(_mm512_or_si512(_mm512_and_si512(masks.m, mAllowed),
                                                 _mm512_and_si512(masks.apostrophe, rest)));
    const __m512i segment = _mm512_and_si512(rest, _mm512_sub_epi64(start, one));
    outside = _mm512_or_si512(outside, segment);
    const __m512i rBits = _mm512_and_si512(masks.r, segment);
    const __m512i eBits = _mm512_and_si512(masks.e, segment);
    rArmed =
        _mm512_cmpgt_epu64_mask(rBits, eBits) | (rArmed & ~NonZero(_mm512_or_si512(rBits, eBits)));
    eArmed = _mm512_testn_epi64_mask(masks.m, start) &
             (eArmed | _mm512_test_epi64_mask(armingE, segment));
    const __mmask8 hasStart = NonZero(start);
    __m512i startDepth = _mm512_maskz_mov_epi64(hasStart, one);
    const __m512i end = FollowComments(masks, Above(start), startDepth, hasStart);
    depth = _mm512_mask_mov_epi64(depth, hasStart, startDepth);
    lineEnds = _mm512_or_si512(lineEnds, end);
    rest = Above(end);
  }

  // Lines and colons outside comments; a line counts at its end when a letter came since the
  // previous one, which the carry of letters into line ends finds.
  lineEnds = _mm512_or_si512(lineEnds, _mm512_and_si512(masks.lineEnd, outside));
  const __m512i letters = _mm512_and_si512(masks.countedLetter, outside);
  state.colons =
      _mm512_add_epi64(state.colons, _mm512_popcnt_epi64(_mm512_and_si512(masks.colon, outside)));
  const __m512i notEnds = _mm512_xor_si512(lineEnds, _mm512_set1_epi64(-1));
  const __m512i sum = _mm512_add_epi64(notEnds, letters);
  const __m512i total = _mm512_mask_add_epi64(sum, state.hasLetter, sum, one);
  state.hasLetter = _mm512_cmplt_epu64_mask(sum, notEnds) | _mm512_cmplt_epu64_mask(total, sum);
  state.lines =
      _mm512_add_epi64(state.lines, _mm512_popcnt_epi64(_mm512_and_si512(total, lineEnds)));
  state.rArmed = rArmed;
  state.eArmed = eArmed;
  state.depth = depth;
}

// What the eight scans recorded: their states at the checkpoints, and at the end.
struct LaneRecord {
  std::array<LaneStateArrays, kCheckpoints> checkpoints;
  std::array<std::size_t, kCheckpoints> chunksBefore;  // the chunks counted at each checkpoint
  int checkpointCount = 0;
  LaneStateArrays end;

  ScanState StateAt(int slice, int point) const { return checkpoints[point].Lane(slice); }
  ScanState EndOf(int slice) const { return end.Lane(slice); }
};

// Runs the eight scans over slices of `slice` bytes. False when a byte 26 lies in the slices.
[[LANES_ISA]] bool ScanLanes(const ScanCourse& first, const unsigned char* bytes, std::size_t slice,
                             LaneRecord& record) {
  LaneStateArrays start{};
  start.SetLane(0, {first, {}});
  LaneState state = start.Load();
  __mmask64 noEndOfFile = ~__mmask64{0};
  const std::size_t steps = slice / kChunk;
  for (std::size_t step = 0; step < steps; ++step) {
    const unsigned char* chunk = bytes + step * kChunk;
    CountLaneChunks(state, ClassifyLanes(chunk, slice, noEndOfFile));
    if (IsCheckpoint(step)) {
      record.checkpoints[record.checkpointCount].Store(state);
      record.chunksBefore[record.checkpointCount] = step + 1;
      ++record.checkpointCount;
    }
  }
  record.end.Store(state);
  return noEndOfFile == ~__mmask64{0};
}

}  // namespace

bool CountBlockInLanes(ScanState& state, const unsigned char* bytes, std::size_t size,
                       SliceSizes sizes) {
  return CountBlockInSlices<kLanes, LaneRecord>(
      state, bytes, size, BlockCounterFor(ClassifyKernel::kAvx512), ScanLanes, sizes);
}

#endif
