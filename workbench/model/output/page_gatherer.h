// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>
#include <utility>

// Gathers the printer's bytes into pages: a page ends with the line feed that follows its form
// feed. Every printer device hands on whole pages, so this rule is written once.
class PageGatherer {
 public:
  // Adds the bytes and hands each page to print as soon as it ends. The page leaves the buffer
  // before it is printed, so a page whose printing fails is not sent again.
  template <class Print>
  void Add(std::string_view bytes, Print&& print) {
    for (const char byte : bytes) {
      page_ += byte;
      if (byte == '\f') formFeedSent_ = true;
      if (byte != '\n' || !formFeedSent_) continue;
      print(TakeRest());
    }
  }

  // Takes what is gathered of a page not yet ended (empty when there is none).
  std::string TakeRest() {
    std::string page = std::move(page_);
    page_.clear();
    formFeedSent_ = false;
    return page;
  }

 private:
  std::string page_;
  bool formFeedSent_ = false;
};
