// SPDX-License-Identifier: MIT
#include "model/letterhead/letterhead_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

// Each case reads the contents with a limit of five items and compares the whole list, so a
// missing, extra or changed item fails the case, and the case name says which reading rule was
// broken.
TEST(ReadFileItems, FollowsTheReadForm) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string contents;
    Items items;
  } cases[] = {
      {"written form keeps commas, leading and trailing spaces and empty lines",
       "\"Acme, Inc.\",\"  12 Main St \",\"\",\"Springfield, IL 62701\",\"(217) 555-0100\"\r\n",
       {"Acme, Inc.", "  12 Main St ", "", "Springfield, IL 62701", "(217) 555-0100"}},
      {"hand-made lines lose leading blanks and trailing spaces",
       "Acme Inc   \r\n  12 Main St\r\n\tSuite 4 \r\nSpringfield IL\r\n(217) 555-0100",
       {"Acme Inc", "12 Main St", "Suite 4", "Springfield IL", "(217) 555-0100"}},
      {"an unquoted comma separates items on one line",
       "Acme\r\nSpringfield, IL\r\n1,2\r\n",
       {"Acme", "Springfield", "IL", "1", "2"}},
      {"empty unquoted items between commas and at a line end", ",,,,\r\n", {"", "", "", "", ""}},
      {"a quoted item runs over commas and line ends",
       "\"a,\r\nb\",c,d,e,f",
       {"a,\r\nb", "c", "d", "e", "f"}},
      {"after a closing quote spaces are skipped and other text starts the next item",
       "\"a\"  x,\"b\"\r\n\"c\"\"d\"",
       {"a", "x", "b", "c", "d"}},
      {"in a file that holds a carriage return, line feeds inside an unquoted item are dropped",
       "ab\ncd,e\n\nf,g,h,i\r\n",
       {"abcd", "ef", "g", "h", "i"}},
      {"an unterminated quote ends at the end of the file",
       "a,b,c,d,\"e,f",
       {"a", "b", "c", "d", "e,f"}},
      {"code 0 is ignored wherever it stands",
       "\0\"a\0b\",c\0d,\0e,f,g\0"s,
       {"ab", "cd", "e", "f", "g"}},
      {"code 26 ends the file", "\"a\",\"b\",\"c\"\x1a,\"d\",\"e\"\r\n", {"a", "b", "c"}},
      {"a trailing comma then the end: the fifth item never begins",
       "a,b,c,d,",
       {"a", "b", "c", "d"}},
      {"blanks alone do not begin an item", "a\r\nb,c,d,  \t\n", {"a", "b", "c", "d"}},
      {"nothing at all", "", {}},
  };
  // The limit of 5 is passed in every case, so cases that offer more items, such as the one cut
  // off by code 26, check that reading stops early rather than at the limit.
  for (const auto& c : cases) EXPECT_EQ(ReadFileItems(c.contents, 5), c.items) << c.name;
}

// Each file must read the same with lone line feeds as with every line feed turned into carriage
// return and line feed, and each must still yield all five items.
TEST(ReadFileItems, LineFeedsAloneReadAsTheirCarriageReturnLineFeedForm) {
  const std::string files[] = {
      "\"Acme, Inc.\",\"12 Main St\",\"\",\"Springfield, IL\",\"555-0100\"\n",
      "Acme Inc  \n  12 Main St\n\tSuite 4 \nSpringfield IL\n555-0100\n",
      "Acme\nSpringfield, IL\n\n1,2\n",
      "\"a,\nb\",c\n\"d\"\ne\nf",
      "no line end at all,b,c,d,e",
  };
  for (const std::string& lf : files) {
    std::string crlf;
    // Builds the CR LF form one character at a time, so "a\nb" becomes "a\r\nb"; the files here
    // hold no carriage return of their own to be doubled.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadFileItems(lf, 5), ReadFileItems(crlf, 5)) << lf;
    EXPECT_EQ(ReadFileItems(lf, 5).size(), 5u) << lf;
  }
  // Five plain lines with line feeds alone read as one item per line, with no commas or quotes
  // needed.
  EXPECT_EQ(ReadFileItems("Acme\nMain St\nSuite 4\nSpringfield\n555\n", 5),
            (Items{"Acme", "Main St", "Suite 4", "Springfield", "555"}));
}

TEST(ReadFileItems, StopsAfterTheItemsAsked) {
  // Seven items are on offer and five are asked, so "f" and "g" are never returned.
  EXPECT_EQ(ReadFileItems("a,b,c,d,e,f,g", 5), (Items{"a", "b", "c", "d", "e"}));
}

TEST(LetterheadWrittenForm, IsQuotedItemsJoinedByCommasEndedByCrLf) {
  const std::string bytes = LetterheadWrittenForm({"x", "y,z", "", "u", "v"});
  EXPECT_EQ(bytes, "\"x\",\"y,z\",\"\",\"u\",\"v\"\r\n");
  // The items hold 1 + 3 + 0 + 1 + 1 = 6 characters, and the form adds 10 quotes, 4 commas and 2
  // line end bytes: 6 + 10 + 4 + 2 = 22.
  EXPECT_EQ(bytes.size(), 22u);
  // Five empty items leave only the framing: 10 quotes, 4 commas and CR LF make 16 bytes.
  EXPECT_EQ(LetterheadWrittenForm({"", "", "", "", ""}).size(), 16u);
}

}  // namespace
