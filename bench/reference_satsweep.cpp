// satsweep with the one-assignment-at-a-time search: the same batch loop, timing and report,
// with reference_search_assignments in place of search_assignments. Whole-run comparisons put
// the fast program beside it on the same input.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <locale>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "tests/support/reference_search.h"

namespace {

// Decides one line as the program's driver does; stores the seconds the decision took.
bool decide_line(const std::string& cur, std::vector<std::int32_t>& S, double& final_time) {
  const auto begin = std::chrono::steady_clock::now();
  const std::int32_t count = satsweep::count_variables(satsweep::infix_to_postfix(cur));
  bool flag = false;
  S.assign(static_cast<std::size_t>(count), 0);
  satsweep::reference_search_assignments(S, satsweep::infix_to_postfix(cur), 0, count - 1, flag);
  const auto end = std::chrono::steady_clock::now();
  const std::int64_t nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count();
  final_time = static_cast<double>(nanoseconds) / 1e9;
  return flag;
}

void report_line(std::ofstream& result, const std::string& cur, bool flag, double final_time) {
  result.write(cur.data(), static_cast<std::streamsize>(cur.size()));
  result << "  :  " << satsweep::verdict_text(flag) << std::endl;
  result << "Time : " << final_time << std::endl;
  result << "------------------------------" << std::endl;
}

}  // namespace

int main() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::ifstream file("input_date.txt");
  std::ofstream result("result.txt");
  result.imbue(std::locale::classic());
  std::vector<std::int32_t> S;
  std::string cur;
  while (std::getline(file, cur)) {
    double final_time = 0;
    const bool flag = decide_line(cur, S, final_time);
    report_line(result, cur, flag, final_time);
  }
  file.close();
  result.close();
  return 0;
}
