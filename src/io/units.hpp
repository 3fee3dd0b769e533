// Units: the files of one run, each addressed by a fixed channel number.
//
// A run context owns one Units table. A unit is opened by file name for writing
// (created, starts empty), writing a scratch file (the run's own file, below),
// replacing a small file's whole content (the progress record), reading (must exist),
// reading back a file the run wrote, or read-or-create (the existing file read, or
// created empty when missing), formatted or unformatted. Nothing is written, created or
// read back through a symbolic link: a link under the name of a file to write, to create
// or to read back is refused (ELOOP), so that a link planted in the folder, before or
// during a run, leads the run nowhere. Only the files the run just reads (Read, and an
// existing read-or-create file) may be links. No opening waits (a FIFO without a writer
// or reader, a device), and no write waits for ever: a file written that is no regular
// file (a FIFO, a device) takes each write within the pipe wait (set_pipe_wait), else the
// write fails as on a full disk. A scratch file and a file read back must be a regular
// file (kNotRegular otherwise), so that nothing the run keeps for itself can stall in a
// pipe or come back cut. A FIFO written is never read by the run itself: its write end
// is opened when a process reads it, and a FIFO that no process reads fails the write
// after the pipe wait (kNoReader) instead of taking the text into the void; a write
// whose reader has gone fails the same way, its SIGPIPE held back from the host process.
//
// A scratch file is the run's own: at its first opening in the run it is made afresh
// (what stands under its name, a file of the user's own left by an earlier run, is
// removed first: nobody who opened that one keeps a way into the new one), readable and
// writable by the user alone, and the table keeps a descriptor on it to the end of the
// run. Every later opening, to write it again or to read it back, takes only that file:
// when its name leads elsewhere (another file renamed over it, or none) the opening is
// refused with kReplaced, so that a run reads back only what it wrote. A file of another
// user under a scratch name is refused with kNotOwn, never emptied or written.
//
// Relative names are opened in the table's folder (set_folder: the run folder's
// descriptor once the run holds it, so that the working directory changed meanwhile, by
// another thread of the host, moves no file of the run), else in the working directory.
//
// A write to a channel that is not open writes nothing. Every
// formatted unit has at most one unfinished line: the column-print helpers append to it
// and an ordinary formatted write continues it.
//
// Thread safety: a whole record (one call of write_line, end_line, io::write or
// io::write_list) reaches the file whole. A caller that builds one line out of several
// appends, or keeps several records together, from inside a parallel loop holds the
// channel's line lock (lock()) meanwhile; the other writers of that channel inside the
// loop take it too, as an unlocked record of another thread would otherwise land inside
// the unfinished line. The record primitives never take the line lock themselves, so
// they may be called while holding it.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace trelk::io {

// Write: created or emptied, never through a link; a FIFO or a device is written without
// ever waiting longer than the pipe wait, a FIFO only once a process reads it (never read
// by the run itself).
// Scratch: a file the run writes for itself and reads back: a regular file of the user's
// own (kNotRegular, kNotOwn otherwise), made afresh with mode 0600 at its first opening
// in the run and the same file at every later one (kReplaced otherwise).
// Replace: the whole content of a small file replaced by what the unit writes, at its
// close, so that a reader never finds it empty: the new text is written over the old one
// in one write and the file is then cut to its length; a missing file is made with its
// text already in it (under no name until then, where the file system can). Never
// through a link; a FIFO or a device takes the text only when it can at once.
// Read: an existing file, a link to one included; the opening does not wait for a
// FIFO's writer. ReadOwn: read back a file the run wrote, never through a link, only a
// regular file: the scratch file this table made under the name (kReplaced when the name
// leads to another), or, for a name it made none under, a file of the user's own
// (kNotOwn otherwise). ReadMine: an existing file of the user's own read (a regular
// file, a FIFO read without waiting), or the file that a symbolic link of the user's own
// leads to; anything of another user under the name, a link included, is refused
// (kOthersToRead). ReadOrCreate: the existing file read as ReadMine, or, when the name
// leads nowhere, a new empty file made afresh (never through a link: a dangling link
// under the name is refused).
//
// Write and Replace never write into another user's file: a regular file or FIFO of
// another user under the name is removed and made afresh where the folder has no sticky
// bit and the user may remove it, and refused otherwise (kOthersToWrite) before anything
// is put into it. A device is written as it is (only the system's administrator can make
// one).
enum class Access { Write, Scratch, Replace, Read, ReadOrCreate, ReadOwn, ReadMine };

// The error of an opening of a scratch file or of a file read back whose name leads to
// something other than a regular file (a FIFO, a device, a socket, a folder).
inline constexpr int kNotRegular = EMEDIUMTYPE;
// The error of an opening of a scratch file or of a file read back that belongs to another
// user.
inline constexpr int kNotOwn = ENOTUNIQ;
// The error of a later opening of a scratch file whose name no longer leads to the file
// the run made there (another file renamed over it, or the file removed).
inline constexpr int kReplaced = EBADFD;
// The error of an opening to write of a file or FIFO of another user that the run may not
// remove (in a folder with the sticky bit, or one the user may not write).
inline constexpr int kOthersToWrite = ENOTNAM;
// The error of an opening to read of a file, FIFO or symbolic link of another user.
inline constexpr int kOthersToRead = EREMCHG;
// The error of an opening whose file is not the one the caller expected (Units::keep_if_same).
inline constexpr int kNotExpected = EIDRM;
// Why a write failed (Units::failed_why): a FIFO that no process reads (none came within
// the pipe wait, or the one that read it has gone), or a FIFO or device that took nothing
// within the pipe wait.
inline constexpr int kNoReader = ENXIO;
inline constexpr int kTookNothing = ETIMEDOUT;
enum class Form { Formatted, Unformatted };

// An opening that the table refused: the path as opened, the error it returned, and what
// stood under the name (present; its owner and kind, a link not followed), as the
// refusal saw it for the refusals of another user's file (kNotOwn, kOthersToWrite,
// kOthersToRead) and as a look at the name just after it saw it for any other.
struct Refusal {
  std::string path;
  int err = 0;
  bool present = false;
  uid_t uid = 0;
  mode_t mode = 0;
};

class Unit;  // defined in units.cpp
struct WriteLedger;

class Units {
 public:
  static constexpr int kMaxChannel = 99;

  Units();
  ~Units();
  Units(const Units&) = delete;
  Units& operator=(const Units&) = delete;

  // Open a channel on a file. Returns 0 on success, otherwise an errno-like positive
  // code (the channel is then not open). Opening an open channel closes it first. An
  // open that fails for want of memory (ENOMEM) throws std::bad_alloc, as every other
  // allocation of the run does, so that no caller takes it for a fault of the file.
  // big_buffer asks for a large output buffer (the two big reports).
  int open(int ch, const std::string& path, Access access, Form form = Form::Formatted,
           bool big_buffer = false);
  // Keeps channel ch open only when the file open on it is the file of `expected` (the
  // same device and inode; expected null: none is, the caller having no file to compare
  // with); otherwise closes it and returns kNotExpected, the owner and kind of what stands
  // under the name (a link not followed; the file opened where nothing does) kept as
  // last_refusal(). 0 when the channel stays open. Nothing is read from the file here.
  int keep_if_same(int ch, const struct stat* expected);
  // Closes a channel; false when a write to its file failed since it was opened (the
  // close included). Closing a channel that is not open does nothing and returns true.
  bool close(int ch);
  // Closes every channel and ends the table's run: the scratch files it made are no longer
  // its own (their kept descriptors closed) and relative names are opened in the working
  // directory again.
  void close_all();
  // The folder in which relative names are opened from now on: a descriptor of it (kept
  // open by the caller for as long as the table uses it), or AT_FDCWD for the working
  // directory.
  void set_folder(int dirfd);
  int folder() const;
  void flush(int ch);
  // Hands every written record of the channel to the file and tells whether a write to
  // it has failed since it was opened (a full disk, a device that takes nothing). False
  // for a channel that is not open.
  bool write_failed(int ch);
  // Every write is checked: a short write, a failed flush and a failed close of a file
  // mark it. The path of the first file of the table whose write failed, kept after the
  // file is closed; empty while every write has landed.
  std::string failed_file() const;
  // Why that file's write failed: kNoReader, kTookNothing, or 0 (a full disk, a device
  // error, a bound of limit_writes).
  int failed_why() const;
  // The latest opening that the table refused (err 0: none yet), for the message that
  // names what stood under its name and whose it was.
  Refusal last_refusal() const;
  // For tests of the failure paths: the files of the table take only `bytes` more bytes
  // in all, as a file system that fills up (or, with `only` set, the file of that path
  // alone); the writes beyond fail as on a full disk. A negative value lifts the bound.
  void limit_writes(long long bytes, std::string only = {});
  // The longest a write to a file that is no regular file (a FIFO, a device) waits for
  // the file to take more without taking any, and a FIFO for a process that reads it
  // (60 s; tests shorten it). A write that waits longer fails, and the file takes nothing
  // more.
  void set_pipe_wait(long milliseconds);
  long pipe_wait() const;
  // The position after everything written so far on a channel, handed to the file (an
  // unfinished line ended); -1 when the channel is not open or a write to it failed.
  long mark(int ch);
  // Cuts the file of a written channel back to a mark and writes on from there, the
  // failure mark cleared; false when the file cannot be cut.
  bool cut(int ch, long pos);
  // The position after every whole line written so far on a formatted channel, as mark()
  // gives it but without handing anything to the file; -1 when the channel is not open, a
  // write to it failed, or a line is unfinished (nothing can then be taken back to it).
  long tell(int ch);
  // Takes back what was written to a channel after a position that tell() gave: the text
  // (an unfinished line included) goes to `taken` when it is given, and the channel writes
  // on from the position. What is still in the output buffer is taken back without a
  // write; only text already handed to the file is read back and cut off. False, with
  // nothing changed, when the position is not one of the channel's written text; false
  // with the channel marked failed when the file cannot be read back or cut.
  bool take_back(int ch, long pos, std::string* taken = nullptr);
  bool is_open(int ch) const;
  bool is_formatted(int ch) const;
  const std::string& path(int ch) const;  // empty when not open

  // Reopen a channel that this run wrote, to read it back from its start (ReadOwn).
  int reopen_read(int ch);

  // Formatted output primitives.
  void append(int ch, std::string_view text);    // to the unfinished line
  void end_line(int ch);                          // ends the unfinished line (or writes an empty line)
  void write_line(int ch, std::string_view text); // append + end_line as one record
  bool has_open_line(int ch) const;
  std::mutex& lock(int ch);                      // held by callers that build a line in pieces

  // Formatted input: next line without its line end (CR stripped). False at end of file, and
  // when a read fails (read_failed then tells the two apart; a line cut by it is not given).
  bool read_line(int ch, std::string& line);
  long line_number(int ch) const;  // number of the line last read (1-based)
  // True when a read of the channel has failed (an error of the device, not the end of
  // the file) since it was opened.
  bool read_failed(int ch);

  // Unformatted sequential records: 4-byte little-endian length before and after.
  bool write_record(int ch, const void* data, std::uint32_t bytes);
  bool read_record(int ch, std::vector<unsigned char>& out);  // false at end or on a bad frame
  bool rewind(int ch);
  bool backspace(int ch);  // step back exactly one record

  Unit* unit(int ch);

 private:
  // Keeps the refusal of an opening of path with err (last_refusal), looking at what
  // stands under the name where the refusal did not; err.
  int refuse(const std::string& path, int err);

  std::unique_ptr<WriteLedger> ledger_;
  std::vector<std::unique_ptr<Unit>> units_;
};

}  // namespace trelk::io
