#include "driver/parallel_batch.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "driver/files.h"
#include "driver/line_steps.h"
#include "driver/pipeline.h"
#include "platform/cpus.h"
#include "runtime/error_line.h"
#include "runtime/limits.h"
#include "runtime/release.h"
#include "runtime/shared_work.h"

namespace satsweep {
namespace {

// One line on its way: read into `text`, which the decision turns into its entry.
struct LineSlot {
  std::string text;
  std::vector<std::int32_t> values;
  bool out_of_memory = false;
  // Memory did not suffice beside other lines: the line is kept as read, to be decided alone.
  bool short_of_memory = false;
  std::uint64_t error_lines = 0;  // what the decision wrote, held back until its turn
};

class ParallelBatch {
 public:
  ParallelBatch(std::istream& input, std::ostream& report, AssignmentSearch search,
                std::size_t workers, LineCounter* lines_done, bool reads_wait)
      : input_(input),
        report_(report),
        search_(search),
        workers_(workers),
        lines_done_(lines_done),
        reads_wait_(reads_wait),
        input_file_(dynamic_cast<InputFile*>(input.rdbuf())),
        slots_(limits::kLinesPerWorker * workers) {}

  BatchOutcome run() {
    const PipelineSteps steps{
        [this](std::size_t s, ReadRoom& room) { return read(slots_[s], room); },
        [this](std::size_t s, const std::atomic<bool>&) { decide(slots_[s]); },
        [this](std::size_t s) { return commit(slots_[s]); },
        [this] { write_entries(); },
        [this] { return input_over_ || input_.eof() || input_.rdbuf()->in_avail() < 0; },
        [this](std::size_t s) { return slots_[s].short_of_memory; }};
    install_shared_work(&shared_);
    try {
      run_pipeline({workers_, slots_.size(), window(), reads_wait_}, steps, &shared_);
    } catch (...) {
      install_shared_work(nullptr);
      throw;
    }
    install_shared_work(nullptr);
    return outcome_;
  }

 private:
  static std::size_t window() {
    const std::uint64_t share = memory_limit() / limits::kWindowShareOfLimit;
    return static_cast<std::size_t>(std::min<std::uint64_t>(limits::kWindowBytes, share));
  }

  // After a line that memory did not suffice for, nothing more is read: the run stops there.
  std::optional<std::size_t> read(LineSlot& slot, ReadRoom& room) {
    if (input_over_) return std::nullopt;
    const bool line_feed_held = input_file_ != nullptr && input_file_->holds_line_feed();
    const ReadResult result = read_line(input_, slot.text, room, line_feed_held);
    if (result == ReadResult::kEnd) return std::nullopt;
    slot.out_of_memory = result == ReadResult::kOutOfMemory;
    slot.short_of_memory = false;
    slot.error_lines = 0;
    input_over_ = slot.out_of_memory;
    return slot.text.size();
  }

  // A line that memory does not suffice for beside others is decided once more alone before its
  // turn (the pipeline's decide_again_alone); only what that decision wrote counts, so its error
  // lines are written once. Short of memory alone, the line is out of memory.
  void decide(LineSlot& slot) {
    if (slot.out_of_memory) return;
    const bool again = slot.short_of_memory;
    const ErrorLineCapture capture;
    const bool decided = try_decide_entry(search_, slot.values, slot.text);
    slot.error_lines = capture.lines();
    slot.short_of_memory = !decided && !again;
    slot.out_of_memory = !decided && again;
    if (slot.out_of_memory) release(slot.text);
  }

  // The error lines of a line, then its entry, as the batch on one thread writes them. The lines
  // committed in a row are held and leave together (write_entries): first all their error lines,
  // then all their entries, so that a file of short lines costs a few writes of each stream, not
  // one per line. A line whose error lines would take the held ones past one pipe's worth first
  // lets the held lines go: an entry waits for at most that much of a standard output that blocks,
  // never for the many error lines of a later line. Error lines that reach nothing (standard
  // output is the null device, or failed) are only counted, so they hold nothing back.
  bool commit(LineSlot& slot) {
    if (slot.error_lines != 0) hold_error_lines(slot.error_lines);
    if (slot.out_of_memory || slot.short_of_memory) {
      release(slot.text);
      outcome_.out_of_memory = outcome_.lines + 1;
      return false;
    }
    ++outcome_.lines;
    if (!outcome_.report_failed && !hold_entry(slot.text)) outcome_.report_failed = true;
    count_lines_done(lines_done_, outcome_.lines);
    if (slot.text.capacity() > limits::kKeptBufferBytes) release(slot.text);
    return true;
  }

  void hold_error_lines(std::uint64_t count) {
    if (error_lines_reach_output()) {
      if (count > limits::kHeldErrorLines - held_error_lines_) write_entries();
      held_error_lines_ += std::min(count, limits::kHeldErrorLines - held_error_lines_);
    }
    write_error_lines(count);
  }

  // The report writes the entries it holds once one more would take them past one write; their
  // error lines must be out before, so those entries leave here, with them.
  bool hold_entry(const std::string& entry) {
    if (held_entry_bytes_ + entry.size() >= limits::kReportBatchBytes) write_entries();
    held_entry_bytes_ += entry.size();
    return hand_entry(report_, entry);
  }

  // Writes the error lines held since the last write in one write, then the entries held, which
  // the report splits where the file's pages begin (write_end).
  void write_entries() {
    flush_error_lines();
    held_error_lines_ = 0;
    held_entry_bytes_ = 0;
    if (!outcome_.report_failed && !report_.flush()) outcome_.report_failed = true;
  }

  std::istream& input_;
  std::ostream& report_;
  AssignmentSearch search_;
  std::size_t workers_;
  LineCounter* lines_done_;
  bool reads_wait_;
  InputFile* input_file_;  // the input's buffer, where it is the program's own
  std::vector<LineSlot> slots_;
  SharedWork shared_;
  bool input_over_ = false;             // read on one thread at a time
  std::uint64_t held_error_lines_ = 0;  // queued for standard output, not yet written
  std::size_t held_entry_bytes_ = 0;    // handed to the report, not yet written
  BatchOutcome outcome_;
};

}  // namespace

BatchOutcome run_batch_in_parallel(std::istream& input, std::ostream& report,
                                   AssignmentSearch search, std::size_t workers,
                                   LineCounter* lines_done, bool reads_wait) {
  return ParallelBatch(input, report, search, workers, lines_done, reads_wait).run();
}

}  // namespace satsweep
