/*
 * Keeps numbered player rows in a fixed-size file so that they can be read back after a crash.
 * Append packs rows into checksummed blocks and writes them into one half of the file, moving to
 * the other half when the current one is full and the rows there are already durable elsewhere.
 * Its writes count as kept once Sync has returned. At start, Read collects the whole blocks from
 * both halves, and Restart then sets the write position back to the beginning, so it must come
 * after Read. half_, offset_ and lastSeq_ carry the write position and each half's newest number
 * between appends.
 */
#include "Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zem::server {
namespace {

constexpr uint32_t kMagic = 0x314a4d5a;  // "ZMJ1"

// Reads errno, so it must run before another call can change it.
std::string SysError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

template <typename T>
void Put(std::vector<char>& out, T v) {
  const size_t at = out.size();
  out.resize(at + sizeof v);
  std::memcpy(out.data() + at, &v, sizeof v);
}

// Moves p only on success, and compares the bytes left instead of forming a pointer past end.
template <typename T>
bool Take(const char*& p, const char* end, T& v) {
  if (static_cast<size_t>(end - p) < sizeof v) return false;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return true;
}

// Covers the sequence number and count as well as the payload, so damage to either rejects the
// block.
uint32_t Crc(const char* header, const char* payload, size_t payloadBytes) {
  // The header without its CRC field (bytes 20 to 23).
  uLong c = crc32(0L, Z_NULL, 0);
  c = crc32(c, reinterpret_cast<const Bytef*>(header), 20);
  c = crc32(c, reinterpret_cast<const Bytef*>(header + 24), Journal::kHeader - 24);
  c = crc32(c, reinterpret_cast<const Bytef*>(payload), static_cast<uInt>(payloadBytes));
  return static_cast<uint32_t>(c);
}

// Four 32-bit lengths, four 64-bit numbers, then the texts without terminators: texts of 3, 5, 0
// and 2 bytes make 16 + 32 + 10 = 58 bytes. TakeRecord depends on this exact order.
void PutRecord(std::vector<char>& out, const PlayerRow& r) {
  for (const std::string* s : {&r.idUser, &r.name, &r.avatar, &r.country}) Put(out, static_cast<uint32_t>(s->size()));
  for (int64_t v : {r.score, r.win, r.lose, r.fail}) Put(out, v);
  for (const std::string* s : {&r.idUser, &r.name, &r.avatar, &r.country}) out.insert(out.end(), s->begin(), s->end());
}

bool TakeRecord(const char*& p, const char* end, PlayerRow& r) {
  uint32_t len[4];
  for (uint32_t& l : len)
    if (!Take(p, end, l)) return false;
  for (int64_t* v : {&r.score, &r.win, &r.lose, &r.fail})
    if (!Take(p, end, *v)) return false;
  std::string* fields[] = {&r.idUser, &r.name, &r.avatar, &r.country};
  for (int i = 0; i < 4; ++i) {
    // The stored length is checked against what is left, so a wrong one cannot read past the
    // payload.
    if (static_cast<size_t>(end - p) < len[i]) return false;
    fields[i]->assign(p, len[i]);
    p += len[i];
  }
  return true;
}

size_t Padded(size_t n) { return (n + Journal::kAlign - 1) / Journal::kAlign * Journal::kAlign; }

}  // namespace

Journal::Journal(std::string path, size_t bytes)
    : path_(std::move(path)), bytes_(Padded(std::max(bytes, 2 * kBlockMax))) {
  // bytes_ is a multiple of kAlign here, so the remainder is 0 or kAlign: 5 units become 6, and
  // each half is a whole number of units.
  bytes_ += bytes_ % (2 * kAlign);
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw StoreError(SysError("cannot open", path_));
  struct stat st {};
  if (fstat(fd_, &st) != 0) throw StoreError(SysError("cannot read", path_));
  // An existing file keeps its own size until Restart, so Read splits it into halves where Append
  // did.
  size_ = static_cast<size_t>(st.st_size);
  if (size_ == 0) {
    Fill(bytes_);
    // The new name must survive a crash as much as its contents.
    const std::string dir = std::filesystem::path(path_).parent_path().string();
    const int d = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
      fsync(d);
      ::close(d);
    }
  }
}

Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
}

// Erases everything in the file; size_ changes only once the zeros are synced.
void Journal::Fill(size_t bytes) {
  if (ftruncate(fd_, 0) != 0) throw StoreError(SysError("cannot resize", path_));
  // Allocated in one piece, then written: an extent that is allocated but
  // never written would be converted at its first write, a change of
  // metadata that the sync of every post would then carry.
  if (posix_fallocate(fd_, 0, static_cast<off_t>(bytes)) != 0) throw StoreError(SysError("cannot allocate", path_));
  const std::vector<char> zeros(kBlockMax, 0);
  for (size_t at = 0; at < bytes;) {
    const ssize_t n = pwrite(fd_, zeros.data(), std::min(zeros.size(), bytes - at), static_cast<off_t>(at));
    if (n <= 0) throw StoreError(SysError("cannot write", path_));
    at += static_cast<size_t>(n);
  }
  if (fsync(fd_) != 0) throw StoreError(SysError("cannot sync", path_));
  size_ = bytes;
}

// Returns the records numbered above after, in order and without duplicates. lastSeq is the
// highest number in any whole block, even one not above after, or 0 if there is none.
std::vector<JournalRecord> Journal::Read(int64_t after, int64_t& lastSeq) const {
  lastSeq = 0;
  std::vector<char> file(size_);
  for (size_t at = 0; at < size_;) {
    const ssize_t n = pread(fd_, file.data() + at, size_ - at, static_cast<off_t>(at));
    if (n < 0) throw StoreError(SysError("cannot read", path_));
    if (n == 0) break;
    at += static_cast<size_t>(n);
  }
  std::vector<JournalRecord> out;
  const size_t halfBytes = size_ / 2 / kAlign * kAlign;
  for (int h = 0; h < 2 && halfBytes > 0; ++h) {
    const size_t end = (h + 1) * halfBytes;
    for (size_t off = h * halfBytes; off + kHeader <= end;) {
      const char* head = file.data() + off;
      uint32_t magic, payload, count, crc;
      int64_t first;
      std::memcpy(&magic, head, 4);
      std::memcpy(&payload, head + 4, 4);
      std::memcpy(&first, head + 8, 8);
      std::memcpy(&count, head + 16, 4);
      std::memcpy(&crc, head + 20, 4);
      // The length is tested before Crc uses it, which keeps the checksum inside this half. The
      // loop condition keeps the subtraction from wrapping.
      if (magic != kMagic || payload > end - off - kHeader || Crc(head, head + kHeader, payload) != crc) {
        // Blocks start on multiples of kAlign, so the next possible start is one unit on.
        off += kAlign;  // nothing here, or a block torn by a crash
        continue;
      }
      const char* p = head + kHeader;
      const char* stop = p + payload;
      std::vector<JournalRecord> block;
      bool whole = true;
      for (uint32_t i = 0; i < count && whole; ++i) {
        JournalRecord r;
        r.seq = first + static_cast<int64_t>(i);
        whole = TakeRecord(p, stop, r.row);
        block.push_back(std::move(r));
      }
      // A block is taken whole or not at all.
      if (whole) {
        if (count > 0) lastSeq = std::max(lastSeq, first + static_cast<int64_t>(count) - 1);
        for (JournalRecord& r : block)
          if (r.seq > after) out.push_back(std::move(r));
      }
      off += Padded(kHeader + payload);
    }
  }
  // File order is not sequence order, as the newer records may lie in the first half; unique also
  // needs equal numbers side by side.
  std::sort(out.begin(), out.end(), [](const JournalRecord& a, const JournalRecord& b) { return a.seq < b.seq; });
  out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.seq == b.seq; }),
            out.end());
  return out;
}

// Both halves count as free afterwards, so the next appends overwrite old records without asking.
// What Read returned must be stored elsewhere first.
void Journal::Restart() {
  if (size_ != bytes_) Fill(bytes_);
  half_ = 0;
  offset_ = 0;
  lastSeq_[0] = lastSeq_[1] = 0;
}

// Numbers the rows from firstSeq upwards. False means the other half still holds records above
// durableSeq: nothing was written, and the same batch can be given again once durableSeq has
// risen.
bool Journal::Append(int64_t firstSeq, const std::vector<PlayerRow>& rows, int64_t durableSeq) {
  if (broken_) throw StoreError("journal " + path_ + " failed earlier; restart the server");
  if (rows.empty()) return true;
  struct Block {
    size_t at = 0, bytes = 0, place = 0;
    int64_t last = 0;
    int half = 0;
  };
  std::vector<Block> blocks;
  buffer_.clear();
  for (size_t i = 0; i < rows.size();) {
    Block b;
    b.at = buffer_.size();
    // Room for the header, filled in once the payload size and count are known.
    buffer_.resize(b.at + kHeader);
    const int64_t first = firstSeq + static_cast<int64_t>(i);
    uint32_t count = 0;
    // At least one record per block, however long.
    while (i < rows.size() && (count == 0 || buffer_.size() - b.at - kHeader < kBlockMax)) {
      PutRecord(buffer_, rows[i]);
      ++i;
      ++count;
    }
    const uint32_t payload = static_cast<uint32_t>(buffer_.size() - b.at - kHeader);
    // Taken after the last PutRecord, since growing the buffer may move it.
    char* head = buffer_.data() + b.at;
    std::memcpy(head, &kMagic, 4);
    std::memcpy(head + 4, &payload, 4);
    std::memcpy(head + 8, &first, 8);
    std::memcpy(head + 16, &count, 4);
    // Zeroed before the checksum, which covers these bytes too.
    std::memset(head + 24, 0, kHeader - 24);
    const uint32_t crc = Crc(head, head + kHeader, payload);
    std::memcpy(head + 20, &crc, 4);
    b.bytes = Padded(kHeader + payload);
    buffer_.resize(b.at + b.bytes, 0);
    b.last = first + count - 1;
    blocks.push_back(b);
  }
  // Where each block goes; a block never straddles the two halves.
  const size_t halfBytes = size_ / 2 / kAlign * kAlign;
  // Worked out on copies, so a refusal or a failed write leaves half_ and offset_ as they were.
  int half = half_;
  size_t offset = offset_;
  bool switched = false;
  for (Block& b : blocks) {
    // With halves of 8 units, a block of 3 at offset 6 would end at 9, so it goes to offset 8, the
    // start of the second half.
    if (offset + b.bytes > (half + 1) * halfBytes) {
      // A second switch would return to the half where this batch began and could overwrite its
      // own blocks.
      if (switched || b.bytes > halfBytes)
        throw StoreError("journal " + path_ + " is too small for one batch: raise storage.journal_mb");
      // If that half ends at 500 and durableSeq is 480, overwriting it could lose 481 to 500.
      if (lastSeq_[1 - half] > durableSeq) return false;
      half = 1 - half;
      offset = half * halfBytes;
      switched = true;
    }
    b.place = offset;
    b.half = half;
    offset += b.bytes;
  }
  for (const Block& b : blocks) {
    for (size_t done = 0; done < b.bytes;) {
      const ssize_t n = pwrite(fd_, buffer_.data() + b.at + done, b.bytes - done, static_cast<off_t>(b.place + done));
      if (n <= 0) throw StoreError(SysError("cannot write", path_));
      done += static_cast<size_t>(n);
    }
  }
  if (switched) lastSeq_[half] = 0;
  for (const Block& b : blocks) lastSeq_[b.half] = std::max(lastSeq_[b.half], b.last);
  half_ = half;
  offset_ = offset;
  ++appended_;
  return true;
}

// Returns once a sync begun after the caller's appends has succeeded; one thread syncs for all
// that wait. A caller wanting 7 while a running sync covers 5 waits, finds 5 too low, and then
// syncs itself or waits for the next.
void Journal::Sync() {
  const uint64_t want = appended_;
  std::unique_lock g(syncLock_);
  while (synced_ < want) {
    if (broken_) throw StoreError("journal " + path_ + " failed earlier; restart the server");
    if (syncing_) {
      syncWake_.wait(g);
      continue;
    }
    syncing_ = true;
    // Read before the sync starts: a batch appended while it runs may not be covered.
    const uint64_t covers = appended_;
    g.unlock();
    const bool ok = fdatasync(fd_) == 0;
    // Saved at once, as taking the lock and waking others may change errno before SysError reads
    // it.
    const int error = errno;
    g.lock();
    syncing_ = false;
    if (!ok) {
      // After a failed sync the kernel may call the pages clean without their
      // being on disk: nothing written since can be trusted any more.
      broken_ = true;
      // Waiters must wake here too, to see broken_ and throw instead of sleeping on.
      syncWake_.notify_all();
      errno = error;
      throw StoreError(SysError("cannot sync", path_));
    }
    synced_ = std::max(synced_, covers);
    syncWake_.notify_all();
  }
}

}  // namespace zem::server
