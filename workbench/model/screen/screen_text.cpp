#include "model/screen/screen_text.h"

#include <string>

#include "model/output/print_text.h"

void ShowTexts(Screen& screen, std::span<const ScreenText> texts) {
  for (const ScreenText& text : texts) {
    screen.Locate(text.row, text.column);
    screen.SetColor(text.color);
    PrintText(screen, {std::string(text.text)});
  }
}
