#include "counter/command_line.h"
#include "text/text_encoding.h"

int main(int argc, char** argv) {
  return RunCounter(argc, argv, LocaleTextEncoding());
}
