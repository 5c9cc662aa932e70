// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>

#include "model/console/console.h"
#include "model/equation/quantities.h"

// What the report screen keeps between visits.
struct ReportState {
  std::string ProjectDescription;
  std::string ShownDescription;
  float HourlyRate = 0;
  std::string CustomerName;
  std::string CustomerAddress1;
  std::string CustomerAddress2;
  std::string CustomerCity;
  std::string Salutation;
};

// The workbench's global state: one instance for the whole run, read and written by every
// screen.
struct Workbench {
  explicit Workbench(Console& workbenchConsole) : console(workbenchConsole) {}

  static constexpr std::string_view kVersionText = "Vers 4.1";

  Console& console;
  Quantities quantities;
  std::string LanguageName;
  std::string LanguageDescription;
  LetterheadLines Letterhead;
  ReportState report;
};

// Where the workbench goes on: one of the main menu's entry points, a screen chosen at the
// main-menu prompt, or the end. Screens return the entry point named for them; the driver
// loop owns every jump, so no screen calls another.
enum class Step {
  kMainMenu,
  kMainMenuRedraw,
  kMainMenuPrompt,
  kLanguage,
  kPeople,
  kSourceStatements,
  kProjectHours,
  kCalculation,
  kReport,
  kHelp,
  kLetterhead,
  kEnd,
};
