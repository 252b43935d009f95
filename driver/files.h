// The batch's two files as stream buffers over descriptors, so that the batch loop reads and
// writes plain streams while every failure keeps its reason (errno) for the message. Both are
// read and written as text: on Windows a CR LF of the input reads as a line feed, and the
// entries' lines end CR LF (platform/text_mode.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <vector>

namespace satsweep {

// The input, read in large pieces. A file that cannot be opened or read reads as empty (or ends
// where reading failed), with the reason kept.
class InputFile : public std::streambuf {
 public:
  explicit InputFile(const char* name);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int error() const { return error_; }  // errno of the failed open or read, or 0
  // Whether a read may wait for a writer: the input is a pipe, a FIFO or a terminal, not a file.
  bool reads_wait() const { return fd_ >= 0 && !regular_; }
  // Whether the next line feed is among the bytes read and not yet taken, so that the next line
  // ends within them. A look per line for it cost a file of short lines on 8 CPUs 1.05 times the
  // time, where the reader's pace is the run's; the last line feed of each piece is found once.
  bool holds_line_feed() const { return last_line_feed_ != nullptr && last_line_feed_ >= gptr(); }

 protected:
  int_type underflow() override;
  // What can be read without waiting: the rest of the piece, or, from a regular file (whose reads
  // never wait), the next piece; -1 once the input is over. A pipe or a terminal may still be
  // written to, so there nothing more is known: 0.
  std::streamsize showmanyc() override;

 private:
  int fd_ = -1;
  bool regular_ = false;
  int error_ = 0;
  bool held_cr_ = false;  // a carriage return ended the last piece; a line feed may follow
  const char* last_line_feed_ = nullptr;  // in the piece being read, or null
  std::vector<char> buffer_;
};

// The report, opened without emptying it, locked against another run in the same folder (saying
// on standard error when it has to wait), then emptied, unless it is the input file under another
// name (a link): then it is closed untouched and takes nothing. Every write handed to it is one
// whole entry; the entries handed to it leave together at the next flush, at most
// limits::kReportBatchBytes of them (one larger goes alone), in writes that end where an entry
// ends (write_end). When a write fails the file is cut back to the end of the last whole entry on
// disk and takes nothing more.
class ReportFile : public std::streambuf {
 public:
  ReportFile(const char* name, const char* input_name);
  ~ReportFile() override;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  int error() const { return error_; }  // errno of the failed open or write, or 0
  bool is_the_input() const { return is_the_input_; }

 protected:
  std::streamsize xsputn(const char_type* bytes, std::streamsize count) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  void lock(const char* name);
  void fail(int error);
  // Writes `count` bytes of entries whose ends are `ends` (offsets, the last one `count`), in the
  // writes that write_end marks out.
  bool write_entries(const char* bytes, std::size_t count, const std::vector<std::size_t>& ends);
  bool write_held();

  int fd_ = -1;
  int error_ = 0;
  bool regular_ = false;  // a regular file, which can be emptied and cut back
  bool is_the_input_ = false;
  std::uint64_t committed_ = 0;  // bytes of whole entries written
  std::vector<char> held_;       // entries handed in since the last write
  std::vector<std::size_t> held_ends_;
};

// Bytes. The kernel copies a write into a file a page at a time and stops it at a page boundary of
// the file when a signal that cannot wait (SIGKILL) is pending; this divides every page size.
inline constexpr std::uint64_t kFilePageBytes = 4096;

// Where a write of entries ends that starts at `from` in `count` bytes of entries ending at `ends`
// (offsets, ascending), `from` lying at `offset` in the file and at the start of an entry: before
// the first entry that passes the next page boundary after `offset`, or after it when it is the
// first of the write, so that it goes alone; at the end of an entry that ends on the boundary; at
// `count` when no entry reaches it. A kill can then cut a write only inside an entry that crosses
// a boundary in a write of its own, as with one write per entry: a longer write with the same
// entry last was cut more often (7 of 900 kills against 4), its copy before the boundary longer.
std::size_t write_end(std::uint64_t offset, std::size_t from, std::size_t count,
                      const std::vector<std::size_t>& ends);

// Writes "satsweep: <what>: <reason>" and a line end on standard error in one write.
void tell(const char* what, const char* reason);

}  // namespace satsweep
