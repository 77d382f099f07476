#pragma once
// The journal of accepted posts: the durable record of a post before the
// tables have it. A file of fixed size, written in full once when it is made,
// so that a write and fdatasync into it never change the file's size or its
// block map: the sync carries the data alone. It is split in two halves; the
// writer fills one while the other waits until the tables hold its records
// durably, then switches.
//
// A block, at a 4 KiB boundary: a header (magic, payload length, first
// sequence number, record count, CRC-32 of header and payload), then the
// records, each a player's whole row after the post. A torn block fails its
// CRC and is skipped. Records are whole rows and carry increasing sequence
// numbers, so replaying those above the tables' last applied number is exact:
// nothing is counted twice, nothing older overwrites something newer.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Store.h"

namespace zem::server {

struct JournalRecord {
  int64_t seq = 0;
  PlayerRow row;
};

class Journal {
 public:
  // Opens `path`, making it (`bytes` long, zero-filled and synced) if missing.
  // Throws StoreError.
  Journal(std::string path, size_t bytes);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Every intact record with seq > `after`, in sequence order; `lastSeq` gets
  // the highest sequence number found anywhere in the file (0 for none).
  std::vector<JournalRecord> Read(int64_t after, int64_t& lastSeq) const;

  // Starts afresh once everything in the file is in the tables durably:
  // gives the file its configured size if it had another, writing starts at
  // the beginning of the first half.
  void Restart();

  // Writes rows[i] as sequence number firstSeq + i (not yet durably: see
  // Sync). Returns false, writing nothing, when the rows need the other half
  // and that half still holds records above `durableSeq` (the caller makes
  // them durable in the tables and tries again). Throws StoreError.
  bool Append(int64_t firstSeq, const std::vector<PlayerRow>& rows, int64_t durableSeq);
  // Returns once everything appended before the call is on disk; threads may
  // sync while another appends. One fdatasync runs at a time and covers every
  // append made before it began, so threads that call meanwhile wait for the
  // next one, which serves them all, and learn its failure too: with two
  // syncs side by side, only one of them would be told of a lost page.
  // Throws StoreError.
  void Sync();

  // The highest sequence number the half not being written holds.
  int64_t OtherHalfLastSeq() const { return lastSeq_[1 - half_]; }
  const std::string& Path() const { return path_; }

  static constexpr size_t kAlign = 4096;
  static constexpr size_t kHeader = 32;
  static constexpr size_t kBlockMax = 1 << 20;  // payload of one block at most

 private:
  void Fill(size_t bytes);

  std::string path_;
  size_t bytes_ = 0;  // wanted size
  size_t size_ = 0;   // size of the file as it is
  int fd_ = -1;
  int half_ = 0;       // the half being written
  size_t offset_ = 0;  // where the next block goes
  int64_t lastSeq_[2] = {0, 0};
  std::atomic<bool> broken_{false};
  std::vector<char> buffer_;
  std::atomic<uint64_t> appended_{0};  // Appends that wrote something
  std::mutex syncLock_;
  std::condition_variable syncWake_;
  bool syncing_ = false;
  uint64_t synced_ = 0;  // every Append up to this one is on disk
};

}  // namespace zem::server
