// The floor for a whole run: reads input_date.txt and writes the report that satsweep writes,
// three lines per formula line each flushed at once, but decides nothing. Every line gets the
// same verdict and the time of an empty span, measured on the same clock.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <locale>
#include <string>

int main() {
  std::ifstream file("input_date.txt");
  std::ofstream result("result.txt");
  result.imbue(std::locale::classic());
  std::string cur;
  while (std::getline(file, cur)) {
    const auto begin = std::chrono::steady_clock::now();
    const auto end = std::chrono::steady_clock::now();
    const std::int64_t nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count();
    const double final_time = static_cast<double>(nanoseconds) / 1e9;
    result.write(cur.data(), static_cast<std::streamsize>(cur.size()));
    result << "  :  "
           << "Exists" << std::endl;
    result << "Time : " << final_time << std::endl;
    result << "------------------------------" << std::endl;
  }
  file.close();
  result.close();
  return 0;
}
