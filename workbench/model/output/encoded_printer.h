// SPDX-License-Identifier: MIT
#pragma once
#include <string_view>

#include "model/ports/ports.h"
#include "text/text_encoding.h"

// The printer's code page 437 bytes handed on to the byte sink in the user's encoding. The
// printer line counts its columns in characters before this, so 80 columns stay 80 characters
// however many bytes each one takes.
class EncodedPrinterPort : public PrinterPort {
 public:
  EncodedPrinterPort(PrinterPort& sink, TextEncoding encoding) : sink_(sink), encoding_(encoding) {}

  void Send(std::string_view bytes) override { sink_.Send(EncodeText(bytes, encoding_)); }
  void Close() override { sink_.Close(); }
  void BeginPrintout() override { sink_.BeginPrintout(); }
  void EndPrintout() override { sink_.EndPrintout(); }

 private:
  PrinterPort& sink_;
  TextEncoding encoding_;
};
