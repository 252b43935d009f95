// The baseline that the search's pruning is measured against.
#pragma once

#include <string>

namespace satsweep::bench {

// Every assignment evaluated 512 lanes at a time, in order, with no pruning; stops at the first
// true lane.
bool search_unpruned(const std::string& postfix);

}  // namespace satsweep::bench
