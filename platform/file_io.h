// The few calls on files and standard descriptors that differ between POSIX and Windows. Files
// are C-runtime descriptors on both, so that a failure is an errno value whose strerror text is
// the reason the program shows: a full disk is ENOSPC, a file-size limit EFBIG, a closed pipe
// EPIPE. Every call is retried when a signal interrupts it.
//
// file_io_posix.cpp and file_io_windows.cpp implement it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace satsweep::platform {

// A descriptor open for reading only, or -1 with errno set.
int open_for_reading(const char* name);

// A descriptor open for writing only, the file created if absent and not emptied, or -1 with
// errno set.
int open_for_writing(const char* name);

// Reads up to `count` bytes: how many (0 at the end of the file), or -1 with errno set.
std::ptrdiff_t read_some(int fd, char* bytes, std::size_t count);

// Writes up to `count` bytes: how many (at least 1), or -1 with errno set. EAGAIN means a
// non-blocking descriptor is full for now (see wait_writable).
std::ptrdiff_t write_some(int fd, const char* bytes, std::size_t count);

void close_file(int fd);

// Whether `fd` is the file that `name` names (through any link), so that writing one would
// change the other. False when `name` cannot be looked at.
bool is_same_file(int fd, const char* name);

// Whether `fd` is a regular file: only those can be emptied and cut back.
bool is_regular_file(int fd);

// Cuts or extends the file to `size` bytes: 0, or the errno value of the failure.
int resize_file(int fd, std::uint64_t size);

// Takes an exclusive lock on the whole file without waiting: false only when another process
// holds one. A file system without locks counts as taken.
bool try_lock_exclusive(int fd);

// Waits for the exclusive lock that try_lock_exclusive found held.
void wait_lock_exclusive(int fd);

// Whether `fd` is the null device, where writing costs time and shows nothing.
bool is_null_device(int fd);

// Waits until a non-blocking descriptor can take more bytes; false when it never will.
bool wait_writable(int fd);

// Makes descriptors 0, 1 and 2 fit for the program's own writes: one that is closed is opened
// on the null device (so that neither report nor input can be opened on it and receive error
// lines), and each writes its bytes unchanged, the program writing its line ends itself.
void prepare_standard_descriptors();

}  // namespace satsweep::platform
