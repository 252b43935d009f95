// The progress line's text: the rate's digits, and a terminal too narrow for all of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "driver/progress_line.h"

namespace satsweep {
namespace {

struct TextCase {
  std::uint64_t done;
  double seconds;
  std::size_t columns;
  std::string text;
};

TEST(ProgressText, ShowsWhatFitsInWholeParts) {
  const TextCase cases[] = {
      {12, 3.52, 79, "satsweep: deciding line 13, 12 done, 3.41 lines/s"},
      {0, 1.0, 79, "satsweep: deciding line 1, 0 done, 0.00 lines/s"},
      {55, 2.0, 79, "satsweep: deciding line 56, 55 done, 27.5 lines/s"},
      {3040, 2.0, 79, "satsweep: deciding line 3041, 3040 done, 1520 lines/s"},
      {UINT64_MAX - 1, 1.0, 200,
       "satsweep: deciding line 18446744073709551615, 18446744073709551614 done, "
       "18446744073709551616 lines/s"},
      // Exactly as wide as the whole line, one column fewer, and too narrow for its first part.
      {12, 3.52, 49, "satsweep: deciding line 13, 12 done, 3.41 lines/s"},
      {12, 3.52, 48, "satsweep: deciding line 13, 12 done"},
      {12, 3.52, 34, "satsweep: deciding line 13"},
      {12, 3.52, 25, ""},
      {12, 3.52, 0, ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(progress_text(c.done, c.seconds, c.columns), c.text)
        << c.done << " done after " << c.seconds << " s in " << c.columns << " columns";
  }
}

}  // namespace
}  // namespace satsweep
