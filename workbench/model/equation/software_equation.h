// SPDX-License-Identifier: MIT
#pragma once
#include "model/equation/quantities.h"

// The software equation ties the five quantities together:
//   SourceStatements = LanguageConstant x Efficiency x People^0.33 x ProjectHours^1.33
// Each Solve... function works it out for one quantity from the current values of the other
// four, in double precision, and returns the result rounded to single precision; it changes
// nothing, so a failure leaves every quantity as it was. Failures: 11 for a zero divisor (zero
// divided by zero included), 5 for a power of a negative number or the logarithm of a quotient
// that is not positive, 6 for a result beyond single precision.

inline constexpr float kPeopleExponent = 0.33f;
inline constexpr float kHoursExponent = 1.33f;

float SolveSourceStatements(const Quantities& q);
float SolveEfficiency(const Quantities& q);
float SolveLanguageConstant(const Quantities& q);
// Hours and people are roots of a single-precision quotient, taken through its common logarithm.
float SolveProjectHours(const Quantities& q);
float SolvePeople(const Quantities& q);

// The common logarithm, rounded to single precision; x must be above 0 (else 5).
float Log10(float x);
// x raised to y for x of 0 or more (else 5); 0 to a positive power is 0.
double Power(double x, double y);
// A result stored as a single-precision quantity: 6 when it lies beyond that range.
float ToSingle(double value);
// The efficiency as a percentage: 0.34 gives 34; 6 when it lies beyond single precision.
float EfficiencyPercent(float efficiency);
