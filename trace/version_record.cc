#include "trace/version_record.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/errors.h"
#include "platform/fd.h"

namespace nqtrace {

void VersionRecord::ParseStrings(std::string_view descriptor) {
  char prefix[48];
  snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", translations_[0].language,
           translations_[0].codePage);
  while (!descriptor.empty()) {
    size_t end = descriptor.find('\0');
    std::string_view text = descriptor.substr(0, end);
    descriptor.remove_prefix(end == std::string_view::npos ? descriptor.size() : end + 1);
    size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    strings_[prefix + std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
  }
}

bool VersionRecord::Query(std::string_view subBlock, std::string& value) const {
  auto found = strings_.find(subBlock);
  if (found == strings_.end()) return false;
  value = found->second;
  return true;
}

namespace {

// A crafted file may claim many large note areas; this much is read at most.
constexpr uint64_t kMaxNoteArea = 1 << 20;
constexpr uint64_t kMaxNoteBytesInAll = 16 << 20;

// Reads ranges of a file, refusing any that does not lie wholly inside it.
class ElfFile {
 public:
  ElfFile(int fd, uint64_t size) : fd_(fd), size_(size) {}

  bool Read(uint64_t offset, void* buffer, uint64_t n) {
    if (offset > size_ || n > size_ - offset) return false;
    auto* out = static_cast<char*>(buffer);
    while (n > 0) {
      ssize_t got =
          platform::RetryOnEintr([&] { return pread(fd_, out, n, static_cast<off_t>(offset)); });
      if (got < 0) error_ = errno;
      if (got <= 0) return false;
      out += got;
      offset += static_cast<uint64_t>(got);
      n -= static_cast<uint64_t>(got);
    }
    return true;
  }

  // Offset of entry `index` of a table, or false when it would pass the file's end.
  bool Entry(uint64_t tableOffset, uint64_t index, uint64_t entrySize, uint64_t& offset) const {
    if (tableOffset > size_ || index > (size_ - tableOffset) / entrySize) return false;
    offset = tableOffset + index * entrySize;
    return true;
  }

  // Takes `n` bytes from the budget for note areas; false once it is spent.
  bool Spend(uint64_t n) {
    if (n > budget_) return false;
    budget_ -= n;
    return true;
  }

  int error() const { return error_; }

 private:
  int fd_;
  uint64_t size_;
  uint64_t budget_ = kMaxNoteBytesInAll;
  int error_ = 0;
};

uint64_t AlignUp(uint64_t value, uint64_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

// Looks through one note area (a PT_NOTE segment or an SHT_NOTE section).
bool ScanNotes(ElfFile& file, uint64_t offset, uint64_t size, uint64_t alignment,
               VersionRecord& record) {
  if (size > kMaxNoteArea) size = kMaxNoteArea;
  if (size < sizeof(Elf64_Nhdr) || !file.Spend(size)) return false;
  std::string area(size, '\0');
  if (!file.Read(offset, area.data(), size)) return false;
  // Notes are 4-byte aligned, except in areas aligned to 8 (as GNU property notes are).
  uint64_t step = alignment == 8 ? 8 : 4;
  uint64_t at = 0;
  while (at <= size && size - at >= sizeof(Elf64_Nhdr)) {
    Elf64_Nhdr header;  // the same layout as Elf32_Nhdr
    memcpy(&header, area.data() + at, sizeof header);
    uint64_t nameAt = at + sizeof header;
    uint64_t descAt = AlignUp(nameAt + header.n_namesz, step);
    uint64_t end = descAt + header.n_descsz;  // 32-bit sizes: no 64-bit overflow
    if (end > size) return false;
    if (header.n_type == kVersionNoteType && header.n_namesz == sizeof kVersionNoteName &&
        memcmp(area.data() + nameAt, kVersionNoteName, sizeof kVersionNoteName) == 0) {
      record.ParseStrings(std::string_view(area.data() + descAt, header.n_descsz));
      return true;
    }
    at = AlignUp(end, step);
  }
  return false;
}

template <class Ehdr, class Phdr, class Shdr>
bool ScanElf(ElfFile& file, VersionRecord& record) {
  Ehdr header;
  if (!file.Read(0, &header, sizeof header)) return false;
  if (header.e_phoff != 0 && header.e_phentsize == sizeof(Phdr)) {
    for (uint64_t i = 0; i < header.e_phnum; ++i) {
      Phdr segment;
      uint64_t at = 0;
      if (!file.Entry(header.e_phoff, i, sizeof segment, at) ||
          !file.Read(at, &segment, sizeof segment)) {
        break;
      }
      if (segment.p_type == PT_NOTE &&
          ScanNotes(file, segment.p_offset, segment.p_filesz, segment.p_align, record)) {
        return true;
      }
      if (file.error() != 0) return false;
    }
  }
  // Section headers as well: a file whose program headers are absent (an object
  // file) or do not cover the note.
  if (header.e_shoff != 0 && header.e_shentsize == sizeof(Shdr)) {
    for (uint64_t i = 0; i < header.e_shnum; ++i) {
      Shdr section;
      uint64_t at = 0;
      if (!file.Entry(header.e_shoff, i, sizeof section, at) ||
          !file.Read(at, &section, sizeof section)) {
        break;
      }
      if (section.sh_type == SHT_NOTE &&
          ScanNotes(file, section.sh_offset, section.sh_size, section.sh_addralign, record)) {
        return true;
      }
      if (file.error() != 0) return false;
    }
  }
  return false;
}

}  // namespace

VersionReadStatus ReadVersionRecord(const std::string& localPath, VersionRecord& record,
                                    int* error) {
  // O_NONBLOCK: a FIFO at that path must not hold the trace up.
  platform::UniqueFd fd(open(localPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return VersionReadStatus::kNone;
  struct stat status {};
  if (fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return VersionReadStatus::kNone;
  ElfFile file(fd.get(), static_cast<uint64_t>(status.st_size));
  unsigned char ident[EI_NIDENT];
  bool found = false;
  if (file.Read(0, ident, sizeof ident) && memcmp(ident, ELFMAG, SELFMAG) == 0) {
    const unsigned char nativeData =
        __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] == nativeData && ident[EI_CLASS] == ELFCLASS64) {
      found = ScanElf<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(file, record);
    } else if (ident[EI_DATA] == nativeData && ident[EI_CLASS] == ELFCLASS32) {
      found = ScanElf<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(file, record);
    }
  }
  if (found) return VersionReadStatus::kFound;
  if (file.error() != 0) {
    *error = platform::ErrorFromErrno(file.error());
    return VersionReadStatus::kReadError;
  }
  return VersionReadStatus::kNone;
}

}  // namespace nqtrace
