// Gives back the memory that a string or a vector holds.
//
// Assigning an empty one does not: a string assigned a short one keeps its buffer, and `= {}` on
// a vector assigns no elements into the same storage. A buffer that was meant to go before a
// larger one is made then stays beside it.
#pragma once

namespace satsweep {

template <class Container>
void release(Container& container) {
  Container().swap(container);
}

}  // namespace satsweep
