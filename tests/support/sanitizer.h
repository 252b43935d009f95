// SATSWEEP_UNDER_SANITIZER is defined in a build with the address or the thread sanitizer: both
// reserve far more address space than the tests' limits on it leave, and their shadow memory is
// no measure of the program's.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SATSWEEP_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SATSWEEP_UNDER_SANITIZER 1
#endif
#endif
