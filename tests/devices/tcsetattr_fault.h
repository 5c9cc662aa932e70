// SPDX-License-Identifier: MIT
#pragma once

// Faults of tcsetattr() injected for real: the test program defines tcsetattr() itself, so the
// terminal code linked into it calls this definition, which calls the C library's.
namespace tcsetattr_fault {

// The next call fails with this errno and changes nothing.
void FailNext(int error);
// The next call succeeds, and then the signal is raised, as if it had come just then.
void RaiseAfterNext(int signal);

}  // namespace tcsetattr_fault
