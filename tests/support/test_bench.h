// SPDX-License-Identifier: MIT
#pragma once
#include "fakes.h"
#include "state/workbench.h"

// A whole workbench over fake ports.
struct TestBench : FakeConsole {
  Workbench wb{console};
};
