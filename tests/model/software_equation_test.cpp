// SPDX-License-Identifier: MIT
#include "model/equation/software_equation.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "fakes.h"
#include "model/failure/failure.h"

namespace {

// The quantities in the order {LanguageConstant, Efficiency, People, ProjectHours,
// SourceStatements}.
constexpr Quantities kStartUp{};
// The statements figure is what SolveSourceStatements gives for the other four values, so each of
// the other solvers should get its own input back from this set.
constexpr Quantities kWorked{7.1f, 0.5f, 2, 500, 17345.96f};

using Solver = float (*)(const Quantities&);

// Each row solves one quantity from the given set and compares the answer within a tolerance; a
// tolerance of 0.005 checks the first two decimals, so 57.28 passes for anything from 57.275 to
// 57.285.
TEST(SoftwareEquation, WorkedFigures) {
  const struct {
    Quantities given;
    Solver solve;
    // Held as double so the figure can be written as shown; the solver's float result is widened
    // before the comparison.
    double expected;
    double tolerance;
  } cases[] = {
      {kStartUp, SolveProjectHours, 57.28, 0.005},
      {kStartUp, SolveSourceStatements, 2.754, 0.0005},
      {kStartUp, SolveEfficiency, 74.07, 0.005},
      {kStartUp, SolveLanguageConstant, 1764.71, 0.005},
      {{7.1f, 0.5f, 2, 500, 0}, SolveSourceStatements, 17345.96, 0.005},
      {kWorked, SolveProjectHours, 500, 0.001},
      {kWorked, SolvePeople, 2, 0.00001},
      {kWorked, SolveEfficiency, 0.5, 0.00001},
      {kWorked, SolveLanguageConstant, 7.1, 0.00001},
  };
  // The expected figure is streamed so a failing row can be told apart from the others.
  for (const auto& c : cases) EXPECT_NEAR(c.solve(c.given), c.expected, c.tolerance) << c.expected;
}

// Power(0, 0) gives 1, while zero to a positive power gives 0.
TEST(SoftwareEquation, LogarithmAndPower) {
  EXPECT_FLOAT_EQ(Log10(1000), 3);
  EXPECT_FLOAT_EQ(Log10(217.86f), 2.338177f);
  EXPECT_EQ(Power(0, 0.33f), 0);
  EXPECT_EQ(Power(0, 0), 1);
  // A third has no exact binary form, so the cube root of 8 is checked with EXPECT_DOUBLE_EQ,
  // which allows four units in the last place, not for exact equality.
  EXPECT_DOUBLE_EQ(Power(8, 1.0 / 3), 2);
}

// A failure as {code, location number}; {0, 0} for none.
using CodeAndLocation = std::pair<int, int>;

// The failure a solution raises when the calculation screen (location 124) calls it.
CodeAndLocation FailureOfSolving(const Quantities& given, Solver solve) {
  // Makes 124 the location in force while the solver runs, so a failure that carries no location
  // of its own reports 124.
  Location screen(124);
  const std::optional<Failure> failure = FailureOf([&] { solve(given); });
  // A solver that returns normally gives {0, 0}, which the table uses for "no failure".
  return failure ? CodeAndLocation{failure->code, failure->location} : CodeAndLocation{0, 0};
}

// The case names group the codes: 11 for each zero divisor, including zero over zero; 5 for zero
// or negative statements, people or hours; 6 when a result leaves the single-precision range. Only
// the statements cases report 2280 instead of the screen's 124, and a negative divisor alone
// raises nothing.
TEST(SoftwareEquation, ImpossibleCalculationsFail) {
  const struct {
    const char* what;
    Quantities given;
    Solver solve;
    CodeAndLocation failure;
  } cases[] = {
      {"constant, efficiency 0", {8.1f, 0, 1, 1, 600}, SolveLanguageConstant, {11, 124}},
      {"hours, efficiency 0", {8.1f, 0, 1, 1, 600}, SolveProjectHours, {11, 124}},
      {"people, efficiency 0", {8.1f, 0, 1, 1, 600}, SolvePeople, {11, 124}},
      {"efficiency, hours 0", {8.1f, 0.34f, 1, 0, 600}, SolveEfficiency, {11, 124}},
      {"constant, hours 0", {8.1f, 0.34f, 1, 0, 600}, SolveLanguageConstant, {11, 124}},
      {"people, hours 0", {8.1f, 0.34f, 1, 0, 600}, SolvePeople, {11, 124}},
      {"efficiency, people 0", {8.1f, 0.34f, 0, 1, 600}, SolveEfficiency, {11, 124}},
      {"hours, constant 0", {0, 0.34f, 1, 1, 600}, SolveProjectHours, {11, 124}},
      {"zero by zero", {8.1f, 0, 1, 1, 0}, SolveProjectHours, {11, 124}},
      {"zero by zero", {0, 0.34f, 1, 1, 0}, SolveEfficiency, {11, 124}},
      {"hours, no statements", {8.1f, 0.34f, 1, 1, 0}, SolveProjectHours, {5, 2280}},
      {"people, negative statements", {8.1f, 0.34f, 1, 1, -5}, SolvePeople, {5, 2280}},
      {"statements, negative people", {8.1f, 0.34f, -1, 1, 600}, SolveSourceStatements, {5, 124}},
      {"efficiency, negative hours", {8.1f, 0.34f, 1, -1, 600}, SolveEfficiency, {5, 124}},
      {"hours, negative people", {8.1f, 0.34f, -2, 1, 600}, SolveProjectHours, {5, 124}},
      {"statements beyond single", {3e38f, 10, 1, 1, 600}, SolveSourceStatements, {6, 124}},
      {"efficiency beyond single", {1, 1, 1, 1e-10f, 3e38f}, SolveEfficiency, {6, 124}},
      {"quotient beyond single", {1e-30f, 1e-5f, 1, 1, 3e38f}, SolveProjectHours, {6, 124}},
      {"people beyond single", {1, 1, 1, 1, 1e20f}, SolvePeople, {6, 124}},
      {"negative divisor is fine", {-8.1f, 0.34f, 1, 1, 600}, SolveEfficiency, {0, 0}},
  };
  // The pair is compared as a whole, so a right code at the wrong location fails too; the case
  // name labels the failure.
  for (const auto& c : cases) EXPECT_EQ(FailureOfSolving(c.given, c.solve), c.failure) << c.what;
}

// A result too small for a float flushes to 0, unlike overflow, which the table above turns into
// code 6.
TEST(SoftwareEquation, TinyResultsBecomeZeroNotFailures) {
  EXPECT_EQ(SolvePeople({1, 1, 1, 1, 1e-20f}), 0);  // 10 to the power -60
}

}  // namespace
