// Formats every finite single-precision value, both signs, with the tool's formatter and
// with the slow reference, on every core, and reports every mismatch.
//
//   picture_exhaustive [first last]   (hexadecimal bit patterns, both included)

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "reference/reference_picture.h"
#include "report/report_lines.h"

namespace {

using kestrivo::reportField;

// The full range of 2^32 patterns makes 4096 chunks of this size.
constexpr std::uint64_t ChunkSize = 1u << 20;
constexpr int MismatchesShown = 50;

// One instance serves every thread: the range is set before they start and only read afterwards,
// the counters are atomic, and the mutex keeps printed lines whole.
struct Shared {
  std::uint64_t first = 0;
  std::uint64_t last = 0xFFFF'FFFFu;
  std::atomic<std::uint64_t> nextChunk{0};
  std::atomic<std::uint64_t> chunksDone{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::mutex printing;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  // Both ends are included: 0 to 0xFFFFFFFF gives 4095 + 1 chunks. Needs first <= last, or the
  // unsigned difference wraps.
  std::uint64_t chunkCount() const { return (last - first) / ChunkSize + 1; }
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// An exponent field of all ones marks the infinities and NaN.
bool isFinitePattern(std::uint32_t bits) { return (bits & 0x7F80'0000u) != 0x7F80'0000u; }

void report(Shared& shared, std::uint32_t bits, std::string_view fast, std::string_view slow) {
  // Counted before the display limit applies, so the final total includes mismatches that are not
  // printed.
  const std::uint64_t count = ++shared.mismatches;
  if (count > MismatchesShown) return;
  const std::lock_guard lock(shared.printing);
  std::printf("MISMATCH 0x%08X (%.9g): \"%.*s\", reference \"%.*s\"\n", bits,
              static_cast<double>(std::bit_cast<float>(bits)), static_cast<int>(fast.size()),
              fast.data(), static_cast<int>(slow.size()), slow.data());
  std::fflush(stdout);
}

// Both ways the tool makes a field: through the memo for a gem line, and through the
// total line's own call of the field writer.
void checkPattern(Shared& shared, kestrivo::ReportFieldMemo& memo, std::uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  const std::string expected = kestrivo::reference::referenceNumericField(value, reportField);
  // The view points into the memo's slot, so it must be used before the next fieldOf call.
  const std::string_view field = memo.fieldOf(value).view();
  if (field != expected) {
    report(shared, bits, field, expected);
    // Stops here so that one pattern counts as one mismatch at most.
    return;
  }
  const std::string line = kestrivo::formatTotalLine(value);
  if (line != expected + " gp") report(shared, bits, line, expected + " gp");
}

void progress(Shared& shared) {
  const std::uint64_t done = ++shared.chunksDone;
  const std::uint64_t total = shared.chunkCount();
  // About twenty reports a run: 4096 chunks give a step of 204. Below 20 chunks the step is 1,
  // which also avoids a remainder by zero.
  const std::uint64_t step = total / 20 == 0 ? 1 : total / 20;
  if (done % step != 0 && done != total) return;
  const std::lock_guard lock(shared.printing);
  std::printf("%5.1f%% of the patterns after %.0f s, %llu mismatches\n",
              100.0 * static_cast<double>(done) / static_cast<double>(total), shared.seconds(),
              static_cast<unsigned long long>(shared.mismatches.load()));
  std::fflush(stdout);
}

void work(Shared& shared) {
  // Each thread owns its memo, since fieldOf rewrites slots without a lock.
  auto memo = std::make_unique<kestrivo::ReportFieldMemo>();
  for (;;) {
    // The atomic increment gives each chunk to exactly one thread; numbers past the last chunk end
    // the loop.
    const std::uint64_t chunk = shared.nextChunk++;
    if (chunk >= shared.chunkCount()) return;
    const std::uint64_t begin = shared.first + chunk * ChunkSize;
    const std::uint64_t end = std::min(begin + ChunkSize - 1, shared.last);
    std::uint64_t checked = 0;
    // The counter has 64 bits because a 32-bit one would wrap after 0xFFFFFFFF and never end the
    // loop.
    for (std::uint64_t bits = begin; bits <= end; ++bits) {
      const auto pattern = static_cast<std::uint32_t>(bits);
      if (!isFinitePattern(pattern)) continue;  // NaN and the infinities are no amounts
      checkPattern(shared, *memo, pattern);
      ++checked;
    }
    // Added once per chunk, so threads don't contend for the shared counter at every pattern.
    shared.checked += checked;
    progress(shared);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Shared shared;
  if (argc == 3) {
    shared.first = std::strtoull(argv[1], nullptr, 16);
    shared.last = std::strtoull(argv[2], nullptr, 16);
  }
  // The upper bound keeps every pattern within 32 bits, so the cast in work loses nothing.
  if ((argc != 1 && argc != 3) || shared.first > shared.last || shared.last > 0xFFFF'FFFFu) {
    std::fprintf(stderr, "usage: picture_exhaustive [first last]\n");
    return 2;
  }
  // hardware_concurrency may return 0 when the number is unknown.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::printf("patterns 0x%08llX to 0x%08llX on %u threads\n",
              static_cast<unsigned long long>(shared.first),
              static_cast<unsigned long long>(shared.last), threads);
  std::vector<std::thread> pool;
  // std::ref is needed because std::thread copies its arguments, and Shared, with its atomics and
  // mutex, cannot be copied.
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work, std::ref(shared));
  // The totals below are final only after every thread has been joined.
  for (std::thread& thread : pool) thread.join();
  const std::uint64_t mismatches = shared.mismatches.load();
  std::printf("%llu finite patterns checked in %.1f s on %u threads: %llu mismatches\n",
              static_cast<unsigned long long>(shared.checked.load()), shared.seconds(), threads,
              static_cast<unsigned long long>(mismatches));
  // Exit status 0 means no mismatch, 1 at least one, and 2, above, wrong arguments.
  return mismatches == 0 ? 0 : 1;
}
