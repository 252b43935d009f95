// Items read in order, decided on several threads at once and committed in order again.
//
// Worker threads take turns reading the next item, then decide it; the calling thread commits
// each item as soon as it and every item before it are decided, every such item in a row, and
// then ends the row (so that the steps may write the row's items together) before it waits. Items
// read and not yet committed are "in flight"; the pipeline keeps them within a number of items and
// a total weight (their bytes), so memory does not grow with the length of the input. An item
// whose decision runs short of memory beside the others may be decided again with the machine to
// itself, before it is committed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/shared_work.h"

namespace satsweep {

struct PipelineLimits {
  std::size_t workers = 1;     // threads that read and decide; 0 runs every step on the caller
  std::size_t max_items = 4;   // in flight at once; the slots are 0..max_items-1
  std::size_t max_weight = 1;  // total weight in flight; a heavier item only enters alone
  // Whether a read may wait for the input (a pipe, a FIFO or a terminal, whose writer may pause).
  // Where none does, items are published to the workers several at a time; else each before the
  // next read, so that no item waits for a later one to be written.
  bool reads_wait = true;
};

// What an item being read may weigh before it waits, for a read that holds the item as it grows
// (a long line): the items before it and the part already read count against the window.
class ReadRoom {
 public:
  // Weight the item may reach now; the largest value once nothing is in flight before it.
  virtual std::size_t weight() const = 0;
  // Waits until every item before it is committed, so that the item grows alone from then on
  // (weight() is then the largest value). False when the run stopped meanwhile.
  virtual bool wait_alone() = 0;

 protected:
  ~ReadRoom() = default;
};

// The room of an item that nothing is in flight beside: the first, or any read serially.
class NoReadBound final : public ReadRoom {
 public:
  std::size_t weight() const override { return SIZE_MAX; }
  bool wait_alone() override { return true; }
};

// The three steps, each on its own slot: the caller keeps one item per slot.
struct PipelineSteps {
  // Reads the next item into `slot`; returns its weight, or nothing when the input is over.
  // Called on one thread at a time, in input order. An item may outgrow `room` only after
  // waiting alone; one that does not is held within the window with those read before it.
  std::function<std::optional<std::size_t>(std::size_t slot, ReadRoom& room)> read;
  // Decides the item in `slot`, on a worker thread, beside the decisions of other slots. `stop`
  // is set once the run has stopped early: nothing more will be committed.
  std::function<void(std::size_t slot, const std::atomic<bool>& stop)> decide;
  // Commits the item in `slot`, on the calling thread, in input order. False stops the run: no
  // later item is committed and no more are read.
  std::function<bool(std::size_t slot)> commit;
  // Optional. Called on the calling thread once it has committed every item that was decided in
  // a row, before it waits for the next or the run ends (also after a commit that stopped it):
  // what the commits held back leaves here, so it never waits for a later item's decision.
  std::function<void()> end_commits;
  // Optional. Called right after the first read: whether the input holds nothing more. A lone
  // item is then decided on the calling thread, so that a file of one item starts no thread
  // unless its decision offers tasks.
  std::function<bool()> input_over;
  // Optional. Called on the calling thread when an item's turn to be committed comes: whether
  // its decision must be made again alone (it ran short of memory beside others). The pipeline
  // then lets no other decision start, waits for those under way, and calls `decide` once more
  // for the item on the calling thread before it commits it.
  std::function<bool(std::size_t slot)> decide_again_alone;
};

// Returns once every item read is committed or the run has stopped, with every worker ended. An
// exception from a step stops the run and is rethrown here. When no thread can be started the
// steps run one after another on the caller, as with no workers. A worker that cannot read (the
// look-ahead is full or the input is over) helps with the tasks offered on `shared`, if given.
void run_pipeline(const PipelineLimits& limits, const PipelineSteps& steps,
                  SharedWork* shared = nullptr);

}  // namespace satsweep
