#include "driver/batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <locale>
#include <string>
#include <utility>
#include <vector>

#include "formula/formula.h"

namespace satsweep {
namespace {

constexpr const char* kInputName = "input_date.txt";
constexpr const char* kReportName = "result.txt";
constexpr const char* kSeparator = "------------------------------";

// Decides one line; returns the verdict and stores the seconds the decision took.
bool decide_line(LineSearch search, const std::string& cur, std::vector<std::int32_t>& S,
                 double& final_time) {
  const auto begin = std::chrono::steady_clock::now();
  const std::int32_t count = count_variables(infix_to_postfix(cur));
  bool flag = false;
  S.clear();
  for (std::int32_t i = 0; i < count; ++i) S.push_back(0);
  // Its own statement, so that the copy of the line made for the conversion is gone before the
  // search, which needs several times the line's length, begins.
  std::string postfix = infix_to_postfix(cur);
  search(S, std::move(postfix), 0, count - 1, flag);
  const auto end = std::chrono::steady_clock::now();
  const std::int64_t nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count();
  final_time = static_cast<double>(nanoseconds) / 1e9;
  return flag;
}

void report_line(std::ofstream& result, const std::string& cur, bool flag, double final_time) {
  result.write(cur.data(), static_cast<std::streamsize>(cur.size()));
  result << "  :  " << verdict_text(flag) << std::endl;
  result << "Time : " << final_time << std::endl;
  result << kSeparator << std::endl;
}

}  // namespace

void run_batch(LineSearch search) {
  std::ifstream file(kInputName);
  std::ofstream result(kReportName);
  result.imbue(std::locale::classic());
  std::vector<std::int32_t> S;
  std::string cur;
  while (std::getline(file, cur)) {
    double final_time = 0;
    const bool flag = decide_line(search, cur, S, final_time);
    report_line(result, cur, flag, final_time);
  }
  file.close();
  result.close();
}

void prepare_standard_streams() {
  std::signal(SIGPIPE, SIG_IGN);
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor is `fd` itself, since the lower ones are open by now.
      const int opened = open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) close(opened);
    }
  }
}

}  // namespace satsweep
