// SPDX-License-Identifier: MIT
#include "model/masks/print_using.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakes.h"
#include "model/failure/failure.h"
#include "model/output/printer.h"

namespace {

// Runs PrintUsing on a throwaway screen and returns the code of the Failure it throws, or 0 when
// it completes.
int FailureCodeOf(std::string_view mask, std::initializer_list<MaskItem> items) {
  Screen screen;
  try {
    PrintUsing(screen, mask, items);
  } catch (const Failure& failure) {
    return failure.code;
  }
  return 0;
}

struct MaskCase {
  const char* mask;
  std::vector<MaskItem> items;
  const char* shown;
};

// Each case writes from row 1, column 1 on a new screen with LineEnd::kStay, so the cursor stays
// on the row and Column() - 1 is the number of cells written.
void ExpectShown(const std::vector<MaskCase>& cases) {
  for (const MaskCase& c : cases) {
    Screen screen;
    screen.SetView();
    screen.Locate(1, 1);
    PrintUsingItems(screen, c.mask, c.items.data(), c.items.data() + c.items.size(),
                    LineEnd::kStay);
    EXPECT_EQ(RowText(screen, 1, 1, screen.Column() - 1), c.shown) << "mask \"" << c.mask << '"';
  }
}

// The two backslashes and the six spaces between them make a text field of 8 cells: "BASICA" is
// padded to 8 and a longer string cut to 8; a number too wide for its field is shown whole behind
// a "%".
TEST(PrintUsing, MasksInUse) {
  ExpectShown({
      {" \\      \\_/", {"BASICA"}, " BASICA  /"},
      {" \\      \\_/", {"ABCDEFGHIJKLMNOP"}, " ABCDEFGH/"},
      {" \\      \\_/", {""}, "         /"},
      {"  #.## _/", {8.1f}, "  8.10 /"},
      {"  #.## _/", {12.5f}, "  %12.50 /"},
      {" #.##_(##.#_%_)", {0.34f, 0.34f * 100}, " 0.34(34.0%)"},
      {" #.##_(##.#_%_)", {1.0f, 100.0f}, " 1.00(%100.0%)"},
      {"   ####.#", {1.0f}, "      1.0"},
      {"   ####.#", {2.25f}, "      2.3"},
      {"       ####.#", {600.0f}, "        600.0"},
      {"      ######", {600.0f}, "         600"},
      {"      ######", {1234.5f}, "        1235"},
      {"      ######", {999999.4f}, "      999999"},
      {"      ######", {999999.5f}, "      %1000000"},
      {" ####.#", {600.0f}, "  600.0"},
      {" ######", {600.0f}, "    600"},
      {"####.#", {1234.56f}, "1234.6"},
      {"####.#", {12345.0f}, "%12345.0"},
      {"####.#", {0.04f}, "   0.0"},
  });
}

// Rounding follows the float's stored value, so 0.35f rounds down and 0.15f up; only a stored
// exact half such as 0.25f or -2.5f goes away from zero.
TEST(PrintUsing, RoundsTheStoredDigitsHalvesAwayFromZero) {
  ExpectShown({
      {"#.#", {0.15f}, "0.2"},     // stored as 0.15000000596...
      {"#.#", {0.35f}, "0.3"},     // stored as 0.34999999403...
      {"#.#", {0.25f}, "0.3"},     // an exact half
      {"#.##", {2.675f}, "2.67"},  // stored as 2.67499995...
      {"##", {-2.5f}, "-3"},
      {"##", {2.5f}, " 3"},
      {"#.##", {9.995f}, "9.99"},  // stored as 9.99499988...
      {"#.##", {9.9951f}, "%10.00"},
      {"###", {0.4f}, "  0"},
      {"######", {0.0f}, "     0"},
      {".##", {0.5f}, ".50"},
      {"#.############", {0.1f}, "0.100000001490"},
  });
}

// A minus sign needs a position of its own and displaces the leading zero when the field has only
// one integer position.
TEST(PrintUsing, SignsAndTheLeadingZero) {
  ExpectShown({
      {"##.#", {-1.5f}, "-1.5"},
      {"##.##", {-0.5f}, "-0.50"},
      {"#.##", {-0.5f}, "-.50"},  // the sign takes the only position
      {"##.#", {-12.5f}, "%-12.5"},
      {"#.##", {0.994f}, "0.99"},
      {"#.##", {0.996f}, "1.00"},
  });
}

// A number too wide for its field is shown in full behind "%" up to a point, and beyond that in E
// notation with as many digits as the field holds.
TEST(PrintUsing, NumbersFarTooWideGoToENotation) {
  ExpectShown({
      {"#", {99999.0f}, "%99999"},  // 4 positions more: still in full
      {"#", {100000.0f}, "%1E+05"},
      {"#", {-123456.0f}, "%-1E+05"},
      {"#.##", {12345678.0f}, "%1.23E+07"},
      {"######", {1e20f}, "%1.00000E+20"},
      {"####.#", {3.4e38f}, "%3.4000E+38"},
      {"#", {1.0f / 0.0f}, "%Inf"},
  });
}

TEST(PrintUsing, LiteralsEscapesAndFields) {
  ExpectShown({
      {"__x_##", {7.0f}, "_x#7"},
      {"a.b #", {5.0f}, "a.b 5"},    // a point starts a field only before a #
      {"\\ x #", {5.0f}, "\\ x 5"},  // a backslash without its pair is a literal
      {"\\\\", {"abc"}, "ab"},       // two backslashes: a field of 2
      {"[\\ \\]", {"x"}, "[x  ]"},
      {"#_", {1.0f}, "1_"},    // an underscore at the end stands for itself
      {"##.", {3.0f}, " 3."},  // a point after the integer positions, no decimals
  });
}

// When items remain at the end of the mask it starts again from its beginning, and output stops
// just before the first field left without an item.
TEST(PrintUsing, MaskStartsAgainWhenItemsRemain) {
  ExpectShown({
      {"<##>", {1.0f, 2.0f, 3.0f}, "< 1>< 2>< 3>"},
      {"a#b#c", {1.0f, 2.0f, 3.0f}, "a1b2ca3b"},
      {" #.##_(##.#_%_)", {0.5f}, " 0.50("},  // stops before the field with no item
      {"#\\ \\", {1.0f, "xyz"}, "1xyz"},
  });
}

TEST(PrintUsing, BadMasksAndItems) {
  EXPECT_EQ(FailureCodeOf("no field here", {1.0f}), error::kIllegalFunctionCall);
  EXPECT_EQ(FailureCodeOf("_#_\\", {1.0f}), error::kIllegalFunctionCall);
  // 24 '#' plus a point is 25 characters and fails while 24 '#' alone passes; likewise 12 + 1 + 12
  // fails and 12 + 1 + 11 passes, so a field may not exceed 24 characters.
  EXPECT_EQ(FailureCodeOf(std::string(24, '#') + ".", {1.0f}), error::kIllegalFunctionCall);
  EXPECT_EQ(FailureCodeOf("############.############", {1.0f}), error::kIllegalFunctionCall);
  EXPECT_EQ(FailureCodeOf("############.###########", {1.0f}), 0);
  EXPECT_EQ(FailureCodeOf(std::string(24, '#'), {1.0f}), 0);
  // A number field given text and a text field given a number both fail as a type mismatch.
  EXPECT_EQ(FailureCodeOf("##", {"text"}), error::kTypeMismatch);
  EXPECT_EQ(FailureCodeOf("\\ \\", {1.0f}), error::kTypeMismatch);

  // The items before the mismatch stay written.
  Screen screen;
  screen.Locate(1, 1);
  // "a", the 1 and "b" are written before the text field meets the number 2.0 and throws.
  EXPECT_THROW(PrintUsing(screen, "a#b\\ \\", {1.0f, 2.0f}), Failure);
  EXPECT_EQ(RowText(screen, 1, 1, 4), "a1b ");
}

TEST(PrintUsing, WrapsAtColumn80WithoutTheLineCheck) {
  Screen screen;
  screen.SetView();
  screen.Locate(3, 78);
  // No line check moves the item whole: from column 78 the five digits split 3 on row 3 and 2 on
  // row 4, and kNewLine then goes to row 5, column 1.
  PrintUsing(screen, "#####", {12345.0f}, LineEnd::kNewLine);
  EXPECT_EQ(RowText(screen, 3, 78, 3), "123");
  EXPECT_EQ(RowText(screen, 4, 1, 2), "45");
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.Column(), 1);

  // Statements without a new line follow one another on the row.
  screen.Locate(10, 1);
  PrintUsing(screen, "##", {1.0f});
  PrintUsing(screen, "_/##", {2.0f});
  // Without a line end the second statement continues on row 10 right after the first's " 1".
  EXPECT_EQ(RowText(screen, 10, 1, 6), " 1/ 2 ");
}

TEST(PrintUsing, OnThePrinterLine) {
  MemoryPrinter port;
  PrinterLine printer(port);
  PrinterOutput(printer, {std::string(77, '-')});
  PrintUsing(printer, "#####", {12345.0f}, LineEnd::kNewLine);
  PrintUsing(printer, " #.##_(##.#_%_)", {0.34f, 34.0f}, LineEnd::kNewLine);
  // 77 dashes plus "123" reach column 80 and end the line, so "45" starts the next and kNewLine
  // adds its own CR LF.
  EXPECT_EQ(port.bytes, std::string(77, '-') + "123\r\n45\r\n 0.34(34.0%)\r\n");
  EXPECT_EQ(printer.Column(), 1);
}

}  // namespace
