// SPDX-License-Identifier: MIT
#include "virtual_screen.h"

#include <vterm.h>

#include "text/cp437.h"

namespace {

int PaletteIndex(const VTermColor& color, bool foreground) {
  // -1 is the terminal's default colour, an indexed colour gives its palette number (yellow is 3),
  // and anything else -2.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&color)) return color.indexed.idx;
  return -2;  // a true colour: not something the programs here send
}

VTermScreenCell CellAt(VTermScreen* screen, int row, int column) {
  VTermScreenCell cell{};
  // libvterm counts from 0 and callers from 1: row 13, column 20 reads VTermPos{12, 19}.
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

// Called by libvterm with the bytes a terminal would send back to the program; user is the
// replies_ string.
void Reply(const char* bytes, size_t length, void* user) {
  static_cast<std::string*>(user)->append(bytes, length);
}

}  // namespace

VirtualScreen::VirtualScreen(int rows, int columns)
    : vterm_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, Reply, &replies_);
  screen_ = vterm_obtain_screen(vterm_);
  state_ = vterm_obtain_state(vterm_);
  // The table is static, so it outlives every screen that points at it; the lambdas adapt
  // libvterm's parameter types to the members' int and void* ones.
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks set{};
    set.settermprop = [](VTermProp property, VTermValue* value, void* user) {
      return OnTermProp(property, value, user);
    };
    set.bell = OnBell;
    set.sb_pushline = [](int width, const VTermScreenCell* cells, void* user) {
      return OnScrollOff(width, cells, user);
    };
    return set;
  }();
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // Lets the program switch to the alternate screen, which OnTermProp notes.
  vterm_screen_enable_altscreen(screen_, 1);
  // The hard reset runs after the callbacks are set, so the cursor properties it sets reach
  // OnTermProp and the cursor fields start from them.
  vterm_screen_reset(screen_, 1);
}

VirtualScreen::~VirtualScreen() {
  vterm_free(vterm_);
}

void VirtualScreen::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  // Hands on any damage libvterm holds back, so the cells are up to date when read.
  vterm_screen_flush_damage(screen_);
}

void VirtualScreen::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
}

std::string VirtualScreen::TakeReplies() {
  std::string replies;
  // The swap leaves replies_ empty, so each reply is taken once.
  replies.swap(replies_);
  return replies;
}

std::string VirtualScreen::Text(int row, int column, int length) const {
  std::string text;
  // Stops at the right edge: column 79 with length 5 on 80 columns gives two glyphs.
  for (int at = column; at < column + length && at <= columns_; ++at)
    AppendUtf8(text, Glyph(row, at));
  return text;
}

char32_t VirtualScreen::Glyph(int row, int column) const {
  const VTermScreenCell cell = CellAt(screen_, row, column);
  // A cell never written or erased holds 0 and reads as a space; only the cell's first code point
  // is returned.
  return cell.chars[0] == 0 ? U' ' : cell.chars[0];
}

VirtualScreen::Colors VirtualScreen::ColorsAt(int row, int column) const {
  const VTermScreenCell cell = CellAt(screen_, row, column);
  // The third member of Colors comes from the blink attribute.
  return Colors{PaletteIndex(cell.fg, true), PaletteIndex(cell.bg, false), cell.attrs.blink != 0};
}

bool VirtualScreen::BoldAt(int row, int column) const {
  return CellAt(screen_, row, column).attrs.bold != 0;
}

bool VirtualScreen::ReverseAt(int row, int column) const {
  return CellAt(screen_, row, column).attrs.reverse != 0;
}

VirtualScreen::Cursor VirtualScreen::CursorState() const {
  VTermPos position{};
  vterm_state_get_cursorpos(state_, &position);
  // Converted back to 1-based; visibility, blink and shape come from what OnTermProp recorded.
  return Cursor{position.row + 1, position.col + 1, cursorVisible_, cursorBlink_,
                static_cast<Cursor::Shape>(cursorShape_)};
}

int VirtualScreen::OnTermProp(int property, void* value, void* user) {
  auto& self = *static_cast<VirtualScreen*>(user);
  const VTermValue& v = *static_cast<VTermValue*>(value);
  switch (property) {
    case VTERM_PROP_CURSORVISIBLE:
      self.cursorVisible_ = v.boolean;
      break;
    case VTERM_PROP_CURSORBLINK:
      self.cursorBlink_ = v.boolean;
      break;
    case VTERM_PROP_CURSORSHAPE:
      self.cursorShape_ = v.number;
      break;
    case VTERM_PROP_ALTSCREEN:
      // OR-ed, so it stays true once the program used the alternate screen, even after it switched
      // back.
      self.usedAlternateScreen_ |= v.boolean != 0;
      break;
    default:
      break;
  }
  // Every property is accepted, including those not recorded.
  return 1;
}

int VirtualScreen::OnBell(void* user) {
  ++static_cast<VirtualScreen*>(user)->bells_;
  return 1;
}

// Receives each row that scrolls off the top, as plain text for the scrollback.
int VirtualScreen::OnScrollOff(int columns, const void* cells, void* user) {
  const auto* row = static_cast<const VTermScreenCell*>(cells);
  std::string text;
  for (int column = 0; column < columns; ++column)
    AppendUtf8(text, row[column].chars[0] == 0 ? U' ' : row[column].chars[0]);
  // Trailing blanks go; for an all-blank row find_last_not_of gives npos, npos + 1 wraps to 0 and
  // the row becomes an empty string.
  text.erase(text.find_last_not_of(' ') + 1);
  static_cast<VirtualScreen*>(user)->scrollback_.push_back(std::move(text));
  return 1;
}
