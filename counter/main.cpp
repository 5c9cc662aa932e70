#include "command_line.h"
#include "encoding/text_encoding.h"

int main(int argc, char** argv) {
  return RunCounter(argc, argv, LocaleTextEncoding());
}
