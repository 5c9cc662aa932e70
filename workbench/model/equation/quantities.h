// SPDX-License-Identifier: MIT
#pragma once

// The five quantities of the software equation, as single-precision numbers, with the values
// the workbench starts with.
struct Quantities {
  float LanguageConstant = 8.1f;
  float Efficiency = 0.34f;  // a fraction: 0.34 means 34%
  float People = 1;
  float ProjectHours = 1;
  float SourceStatements = 600;

  friend bool operator==(const Quantities&, const Quantities&) = default;
};
