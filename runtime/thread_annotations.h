// Clang's thread-safety attributes, so that -Wthread-safety checks at compile time which lock
// guards what. Other compilers see nothing.
#pragma once

#if defined(__clang__)
#define SATSWEEP_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define SATSWEEP_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks.
#define CAPABILITY(name) SATSWEEP_THREAD_ANNOTATION(capability(name))
// A type whose objects hold a lock for their lifetime.
#define SCOPED_CAPABILITY SATSWEEP_THREAD_ANNOTATION(scoped_lockable)
// Data read or written only with the lock held.
#define GUARDED_BY(lock) SATSWEEP_THREAD_ANNOTATION(guarded_by(lock))
// Data reached through a pointer only with the lock held.
#define PT_GUARDED_BY(lock) SATSWEEP_THREAD_ANNOTATION(pt_guarded_by(lock))
// A lock taken only after (or before) these others.
#define ACQUIRED_AFTER(...) SATSWEEP_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define ACQUIRED_BEFORE(...) SATSWEEP_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
// A function called with the lock held, which it holds again on return.
#define REQUIRES(...) SATSWEEP_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that takes the lock and returns holding it, or that lets go of a lock it was called
// with.
#define ACQUIRE(...) SATSWEEP_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) SATSWEEP_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function that takes the lock when it returns true (or the given value).
#define TRY_ACQUIRE(...) SATSWEEP_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// A function that must not be called with the lock held, since it takes it itself.
#define EXCLUDES(...) SATSWEEP_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that returns a reference to the lock itself.
#define RETURN_CAPABILITY(lock) SATSWEEP_THREAD_ANNOTATION(lock_returned(lock))
// A function the analysis leaves out: what it does with locks cannot be told by the attributes.
#define NO_THREAD_SAFETY_ANALYSIS SATSWEEP_THREAD_ANNOTATION(no_thread_safety_analysis)
