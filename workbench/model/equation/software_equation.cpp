// SPDX-License-Identifier: MIT
#include "model/equation/software_equation.h"

#include <cfloat>
#include <cmath>

#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"

namespace {

// A zero divisor becomes failure 11 here, before dividing; otherwise the infinity or NaN would
// reach ToSingle and report 6 or 5.
double Divide(double dividend, double divisor) {
  if (divisor == 0) Fail(error::kDivisionByZero);  // zero by zero as well: nothing to show
  return dividend / divisor;
}

// The exponent-th root of a quotient, as 10 raised to its common logarithm over the exponent.
// The quotient is held in single precision first.
float RootOfQuotient(double quotient, float exponent) {
  const float q = ToSingle(quotient);
  // A positive quotient too small for single precision rounds to 0 above and so fails here with 5.
  const float logarithm = Log10(q);
  // Worked: a quotient of 100 with exponent 1.33 gives log 2, and 10^(2/1.33) is about 31.9.
  return ToSingle(Power(10, static_cast<double>(logarithm) / exponent));
}

}  // namespace

// The product stays in double and only the final result is rounded. With the starting values (1,
// 1, 8.1, 0.34) it gives 2.754.
float SolveSourceStatements(const Quantities& q) {
  return ToSingle(Power(q.People, kPeopleExponent) * Power(q.ProjectHours, kHoursExponent) *
                  q.LanguageConstant * q.Efficiency);
}

float SolveEfficiency(const Quantities& q) {
  const double divisor =
      Power(q.ProjectHours, kHoursExponent) * Power(q.People, kPeopleExponent) * q.LanguageConstant;
  return ToSingle(Divide(q.SourceStatements, divisor));
}

float SolveLanguageConstant(const Quantities& q) {
  const double divisor =
      Power(q.ProjectHours, kHoursExponent) * Power(q.People, kPeopleExponent) * q.Efficiency;
  return ToSingle(Divide(q.SourceStatements, divisor));
}

// Divides out every term but the hours, then takes the 1.33th root of what is left.
float SolveProjectHours(const Quantities& q) {
  const double divisor = Power(q.People, kPeopleExponent) * q.Efficiency * q.LanguageConstant;
  return RootOfQuotient(Divide(q.SourceStatements, divisor), kHoursExponent);
}

float SolvePeople(const Quantities& q) {
  const double divisor = Power(q.ProjectHours, kHoursExponent) * q.Efficiency * q.LanguageConstant;
  return RootOfQuotient(Divide(q.SourceStatements, divisor), kPeopleExponent);
}

float Log10(float x) {
  // Any failure inside reports kWaitsAndFigures; the guard restores the caller's number on return
  // or throw.
  Location location(location_number::kWaitsAndFigures);
  // Written as !(x > 0) so that NaN fails too, since the comparison with NaN is false.
  if (!(x > 0)) Fail(error::kIllegalFunctionCall);
  return ToSingle(std::log(static_cast<double>(x)) / std::log(10.0));
}

double Power(double x, double y) {
  if (x < 0) Fail(error::kIllegalFunctionCall);
  // Zero to a negative power would be an infinite quotient, so it fails as a division by zero.
  if (x == 0 && y < 0) Fail(error::kDivisionByZero);
  return std::pow(x, y);
}

float ToSingle(double value) {
  // Only the magnitude is checked: values too small for single precision round toward 0 without
  // failing.
  if (std::isnan(value)) Fail(error::kIllegalFunctionCall);
  if (std::fabs(value) > FLT_MAX) Fail(error::kOverflow);
  return static_cast<float>(value);
}

float EfficiencyPercent(float efficiency) {
  // Multiplied in double, so a large efficiency is checked for range instead of overflowing first.
  return ToSingle(efficiency * 100.0);
}
