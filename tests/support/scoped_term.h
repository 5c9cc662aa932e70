// SPDX-License-Identifier: MIT
#pragma once
#include <stdlib.h>

#include <optional>
#include <string>

// Sets TERM (or removes it) for one test and puts it back afterwards.
class ScopedTerm {
 public:
  explicit ScopedTerm(const std::optional<std::string>& value) {
    if (const char* old = getenv("TERM")) old_ = old;
    if (value) {
      setenv("TERM", value->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }
  ~ScopedTerm() {
    if (old_) {
      setenv("TERM", old_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

 private:
  std::optional<std::string> old_;
};
