// SPDX-License-Identifier: MIT
#pragma once
#include <chrono>

// Takes an advisory lock on an open file (LOCK_SH to read it whole, LOCK_EX to rewrite it),
// waiting while another process holds one that conflicts, but no longer than the limit. The lock
// lasts until the descriptor is closed. Returns false when the file was not locked: the wait
// ran out, or the file system has no locks; the caller then goes on without one, so that no
// other program's stuck lock can stop it for good.
bool LockFileWithin(int descriptor, int operation, std::chrono::milliseconds limit);

// How long a reader or a rewriter of FILE.DAT waits for the other.
inline constexpr std::chrono::milliseconds kLetterheadLockLimit{2000};
