// SPDX-License-Identifier: MIT
#include "devices/terminal/key_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/ports/keys.h"

namespace {

using std::chrono::milliseconds;

// Bytes that arrive at given times on a clock that moves only while the loop waits: what the
// page gives its key loop, every byte that waits in one read.
class FakeByteSource final : public ByteSource {
 public:
  explicit FakeByteSource(std::map<milliseconds, std::string> arrivals)
      : arrivals_(std::move(arrivals)) {}

  std::string ReadAvailable() override {
    std::string bytes;
    while (!arrivals_.empty() && arrivals_.begin()->first <= now_) {
      bytes += arrivals_.begin()->second;
      arrivals_.erase(arrivals_.begin());
    }
    return bytes;
  }

  void WaitUpTo(std::optional<milliseconds> timeout) override {
    events.push_back(timeout ? "wait " + std::to_string(timeout->count()) : "wait");
    if (!timeout && arrivals_.empty()) throw std::logic_error("waits for a key that never comes");
    if (events.size() > 100) throw std::logic_error("spins instead of waiting");
    milliseconds wake = timeout ? now_ + *timeout : arrivals_.begin()->first;
    if (!arrivals_.empty()) wake = std::min(wake, arrivals_.begin()->first);
    now_ = std::max(now_, wake);
  }

  std::chrono::nanoseconds Now() override { return now_; }

  void Advance(milliseconds by) { now_ += by; }
  milliseconds Elapsed() const { return now_; }

  std::vector<std::string> events;

 private:
  std::map<milliseconds, std::string> arrivals_;
  milliseconds now_{0};
};

struct Loop {
  explicit Loop(std::map<milliseconds, std::string> arrivals) : source(std::move(arrivals)) {}

  std::vector<Keystroke> Keys() {
    std::vector<Keystroke> keys;
    for (Keystroke k = loop.PollKey(); !k.text.empty(); k = loop.PollKey()) keys.push_back(k);
    return keys;
  }

  FakeByteSource source;
  KeyLoop loop{source, [this] { source.events.push_back("present"); }};
};

std::vector<std::string> Texts(const std::vector<Keystroke>& keys) {
  std::vector<std::string> texts;
  for (const Keystroke& key : keys) texts.push_back(key.text);
  return texts;
}

const std::string kEsc(1, key::kEscape);

// WaitForKey draws the screen before each wait and wakes when the decoder would act on the
// quiet: a lone Escape becomes the Escape key after 50 ms, while the rest of a sequence that
// comes sooner makes it one key.
TEST(KeyLoop, WaitForKeyWakesWhenTheQuietDecides) {
  struct Case {
    const char* name;
    std::map<milliseconds, std::string> arrivals;
    std::vector<std::string> events;
    milliseconds returnsAt;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"lone Escape",
       {{milliseconds(0), "\x1b"}},
       {"present", "wait 50"},
       milliseconds(50),
       {kEsc}},
      {"Escape with its sequence",
       {{milliseconds(0), "\x1b"}, {milliseconds(20), "[A"}},
       {"present", "wait 50"},
       milliseconds(20),
       {key::Extended(key::kUp)}},
      {"Escape, then typed text",
       {{milliseconds(0), "\x1b"}, {milliseconds(60), "[A"}},
       {"present", "wait 50"},
       milliseconds(50),
       {kEsc}},
      {"nothing pending: waits without a timeout",
       {{milliseconds(300), "x"}},
       {"present", "wait"},
       milliseconds(300),
       {"x"}},
      {"a key already waiting: no wait, no drawing",
       {{milliseconds(0), "x"}},
       {},
       milliseconds(0),
       {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loop loop(c.arrivals);
    loop.loop.WaitForKey();
    EXPECT_EQ(loop.source.events, c.events);
    EXPECT_EQ(loop.source.Elapsed(), c.returnsAt);
    EXPECT_EQ(Texts(loop.Keys()), c.keys);
  }
}

// The quiet counts from the last byte read, also when no new byte comes: polling alone turns a
// lone Escape into the key once 50 ms have passed, and never sooner.
TEST(KeyLoop, PollingTurnsALoneEscapeIntoTheKeyAfterTheDelay) {
  Loop loop({{milliseconds(0), "\x1b"}});
  EXPECT_EQ(loop.loop.PollKey().text, "");
  loop.source.Advance(milliseconds(49));
  EXPECT_EQ(loop.loop.PollKey().text, "");
  loop.source.Advance(milliseconds(1));
  EXPECT_EQ(loop.loop.PollKey().text, kEsc);
}

// A paste keeps its keys marked as pasted; one whose end marker is lost ends after 500 ms of
// quiet, so that a later key counts as struck.
TEST(KeyLoop, PastedTextAndALostPasteEnd) {
  Loop loop({{milliseconds(0), "\x1b[200~ab"}, {milliseconds(600), "c"}});
  loop.loop.WaitForKey();
  const std::vector<Keystroke> pasted = loop.Keys();
  ASSERT_EQ(Texts(pasted), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(pasted[0].pasted && pasted[1].pasted);
  loop.loop.WaitForKey();
  EXPECT_EQ(loop.source.events,
            (std::vector<std::string>{"present", "wait 500", "present", "wait"}));
  const std::vector<Keystroke> typed = loop.Keys();
  ASSERT_EQ(Texts(typed), std::vector<std::string>{"c"});
  EXPECT_FALSE(typed[0].pasted);
}

// Flush drops the keys that wait and a partial sequence: what comes next starts afresh.
TEST(KeyLoop, FlushDropsKeysAndAPartialSequence) {
  Loop loop({{milliseconds(0), "ab\x1b["}, {milliseconds(10), "A"}});
  loop.loop.Flush();
  loop.source.Advance(milliseconds(10));
  EXPECT_EQ(Texts(loop.Keys()), std::vector<std::string>{"A"});
}

// A sleep lasts its time to the millisecond, draws the screen first and after each wake, and
// keeps the keys struck meanwhile for later.
TEST(KeyLoop, SleepLastsItsTimeAndKeepsTheKeysStruck) {
  Loop loop({{milliseconds(200), "x"}, {milliseconds(2000), "y"}});
  loop.loop.Sleep(std::chrono::milliseconds(1000));
  EXPECT_EQ(loop.source.Elapsed(), milliseconds(1000));
  EXPECT_EQ(loop.source.events,
            (std::vector<std::string>{"present", "wait 1000", "present", "wait 800", "present"}));
  EXPECT_EQ(Texts(loop.Keys()), std::vector<std::string>{"x"});

  loop.source.events.clear();
  loop.loop.Sleep(std::chrono::nanoseconds(1'500'000));  // 1.5 ms: waits 2, never 1
  EXPECT_EQ(loop.source.events, (std::vector<std::string>{"present", "wait 2", "present"}));
  loop.loop.Sleep(-std::chrono::seconds(1));
  EXPECT_EQ(loop.source.Elapsed(), milliseconds(1002));
}

}  // namespace
