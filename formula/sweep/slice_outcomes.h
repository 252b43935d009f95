// The outcomes of a walk's slices, which threads record in any order, and the moment they settle
// the outcome of the whole walk (shared_search.cpp). Kept apart from the threads so that every
// order of arrival can be tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "formula/outcome.h"

namespace satsweep {

class SliceOutcomes {
 public:
  // `slices` slices of `slice_assignments` assignments each, over `variables` variables. With
  // `first_true` the walk's first true assignment is wanted, so a slice found true settles it
  // only once every slice before it is known to hold none; without, any slice found true does.
  SliceOutcomes(std::size_t slices, std::uint64_t slice_assignments, std::int32_t variables,
                bool first_true);

  // Records the outcome of `slice` (counted from the slice's first assignment); returns the
  // walk's outcome (counted from the walk's first) once the slices recorded settle it.
  std::optional<SearchOutcome> record(std::size_t slice, const SearchOutcome& outcome);

  // Takes the first `slices` slices (fewer than all) as holding no true assignment: a walk on one
  // thread had passed them before the rest was shared.
  void pass(std::size_t slices);

 private:
  // A slice's true assignment counted from the walk's first assignment.
  SearchOutcome in_whole_walk(std::size_t slice) const;

  std::size_t slices_;
  std::uint64_t slice_assignments_;
  std::int32_t variables_;
  bool first_true_;
  std::vector<std::optional<SearchOutcome>> outcomes_;
  std::size_t first_unsettled_ = 0;  // slices before it hold no true assignment
};

}  // namespace satsweep
