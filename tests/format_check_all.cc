// Checks format_fixed2 against the C library's printf for every float there
// is, on every core: several minutes of work, so CTest runs it under the
// label "exhaustive", which the quick loop leaves out.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "fixed2_text.h"

int main() {
  std::atomic<std::uint64_t> wrong{0};
  auto check = [&wrong](std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t bits = from; bits < to; ++bits) {
      auto u = static_cast<std::uint32_t>(bits);
      float q;
      std::memcpy(&q, &u, sizeof q);
      if (std::isnan(q))
        continue;
      char buf[kFixed2Size];
      char reference[64];
      char* end =
          reference + std::snprintf(reference, sizeof reference, "%.2f", static_cast<double>(q));
      std::string_view ours = format_fixed2(q, buf);
      if (ours != std::string_view(reference, static_cast<std::size_t>(end - reference)) &&
          wrong++ < 10)
        std::printf("%08x: %.*s, not %.*s\n", u, static_cast<int>(ours.size()), ours.data(),
                    static_cast<int>(end - reference), reference);
    }
  };
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::uint64_t all = std::uint64_t{1} << 32;
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < cores; ++i)
    threads.emplace_back(check, all * i / cores, all * (i + 1) / cores);
  for (std::thread& t : threads)
    t.join();
  std::printf("%llu of 2^32 floats written wrongly\n",
              static_cast<unsigned long long>(wrong.load()));
  return wrong == 0 ? 0 : 1;
}
