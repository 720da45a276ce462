// Version records written into the trace: our libraries' ELF note, files without one,
// module handles, and files that only look like ELF files.
#include "trace/nqtrace.h"

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>
#include <time.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "trace/tests/trace_fixture.h"

namespace nqtrace_test {
namespace {

namespace fs = std::filesystem;

std::string TraceLibraryPath() {
  Dl_info info{};
  // dladdr on nqtTrace's address names the shared object that contains it. An empty string means
  // it could not be found.
  if (dladdr(reinterpret_cast<void*>(&nqtTrace), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  return info.dli_fname;
}

class VersionInfoTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    // Every test traces into version.log in the root with tracing already switched on.
    nqtSetTraceFile(TraceFile().c_str());
    nqtSetTrace(1);
  }
  fs::path TraceFile() const { return Root() / "version.log"; }

  // The messages of the trace so far (time stamps and ids cut off), then a fresh file.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> messages = MessagesOf(TraceFile());
    // Removing the file means the next call's messages start in an empty file, which tracing
    // creates again on its next line.
    fs::remove(TraceFile());
    return messages;
  }
};

std::string ModifiedText(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0);
  char text[64];
  // ctime_r writes a line ending in '\n'. That line feed is turned into a blank to match the
  // record's text.
  ctime_r(&status.st_mtime, text);
  std::string result = text;
  result.back() = ' ';  // the line feed of ctime becomes a blank
  return result;
}

TEST_F(VersionInfoTest, TraceLibraryShowsItsRecord) {
  std::string library = TraceLibraryPath();
  ASSERT_FALSE(library.empty());
  const std::vector<std::string> expected = {
      "Version Info for " + library + ":",
      "   Time modified: " + ModifiedText(library),
      "   ProductVersion: 5.0.0.0",
      "   FileVersion: 5.0.0.0",
      "   SpecialBuild: Linux build of the trace library",
  };
  nqtTraceFileVersionInfo(library.c_str());
  EXPECT_EQ(TakeMessages(), expected);

  // The same through a module handle: from dlopen, or any address in the module.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  // The address of nqtSetTrace lies inside the trace library, so it names the same module as the
  // handle. For both, only the product version and special build lines are compared.
  for (void* moduleHandle : {handle, reinterpret_cast<void*>(&nqtSetTrace)}) {
    nqtTraceFileVersionInfoFromHandle(moduleHandle);
    std::vector<std::string> messages = TakeMessages();
    ASSERT_EQ(messages.size(), expected.size());
    EXPECT_EQ(messages[2], expected[2]);
    EXPECT_EQ(messages[4], expected[4]);
  }
  dlclose(handle);
}

TEST_F(VersionInfoTest, FilesWithoutARecord) {
  fs::path plain = Root() / "plain.txt";
  WriteFile(plain, "no ELF here");
  nqtTraceFileVersionInfo(plain.c_str());
  // A file without a record still gets its header and modification time before the failure line.
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{
                                "Version Info for " + plain.string() + ":",
                                "   Time modified: " + ModifiedText(plain.string()),
                                "nqtTraceVersionInfo: no version info in dll",
                            }));

  fs::path absent = Root() / "absent.so";
  nqtTraceFileVersionInfo(absent.c_str());
  // For an absent file no time line is expected, only the header and the failure line.
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{
                                "Version Info for " + absent.string() + ":",
                                "nqtTraceVersionInfo: no version info in dll",
                            }));

  // The test program is an ELF file without a record; nullptr names the program.
  nqtTraceFileVersionInfoFromHandle(nullptr);
  std::vector<std::string> messages = TakeMessages();
  // Three lines are expected: the header, the time and the failure line.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2], "nqtTraceVersionInfo: no version info in dll");
}

TEST_F(VersionInfoTest, HandleOfNoModule) {
  auto notAModule = std::make_unique<int>(0);
  nqtTraceFileVersionInfoFromHandle(notAModule.get());
  std::vector<std::string> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  // An address in no module gives one line, with its own prefix.
  EXPECT_EQ(messages[0].rfind("nqtTraceVersionInfo2: ", 0), 0u) << messages[0];
}

// A minimal ELF file holding one note, in a PT_NOTE segment or only in a section.
template <class Ehdr, class Phdr, class Shdr>
std::string BuildElf(unsigned char elfClass, const std::string& descriptor, bool inSection) {
  // The note header is three 32-bit words: name size 5, descriptor size and type 1. A 5-byte name
  // padded to 8 bytes and the descriptor follow. For the 35-byte descriptor: 12+8+35 = 55, which
  // is padded to 56.
  std::string note(12, '\0');
  uint32_t header[3] = {5, static_cast<uint32_t>(descriptor.size()), 1};
  memcpy(note.data(), header, sizeof header);
  note += std::string("Qorv\0\0\0\0", 8) + descriptor;
  // Adding 3 and clearing the two low bits rounds up to a multiple of 4.
  note.resize((note.size() + 3) & ~size_t{3}, '\0');

  Ehdr ehdr{};
  memcpy(ehdr.e_ident, ELFMAG, SELFMAG);
  ehdr.e_ident[EI_CLASS] = elfClass;
  ehdr.e_ident[EI_DATA] = ELFDATA2LSB;
  ehdr.e_ident[EI_VERSION] = EV_CURRENT;
  ehdr.e_type = ET_DYN;
  ehdr.e_version = EV_CURRENT;
  ehdr.e_ehsize = sizeof(Ehdr);
  std::string file(sizeof(Ehdr), '\0');
  // Section index 0 stays the null section and the note sits right after the two section headers.
  // With no program headers in this case, only the section table reaches the note.
  if (inSection) {
    ehdr.e_shoff = sizeof(Ehdr);
    ehdr.e_shentsize = sizeof(Shdr);
    ehdr.e_shnum = 2;
    Shdr sections[2]{};
    sections[1].sh_type = SHT_NOTE;
    sections[1].sh_offset = sizeof(Ehdr) + sizeof sections;
    sections[1].sh_size = note.size();
    sections[1].sh_addralign = 4;
    file += std::string(reinterpret_cast<const char*>(sections), sizeof sections);
  } else {
    // In the segment case there is a single PT_NOTE program header and no section table, and the
    // note follows right after it.
    ehdr.e_phoff = sizeof(Ehdr);
    ehdr.e_phentsize = sizeof(Phdr);
    ehdr.e_phnum = 1;
    Phdr segment{};
    segment.p_type = PT_NOTE;
    segment.p_offset = sizeof(Ehdr) + sizeof(Phdr);
    segment.p_filesz = note.size();
    segment.p_align = 4;
    file += std::string(reinterpret_cast<const char*>(&segment), sizeof segment);
  }
  // The ELF header is copied in last because the branches above fill in its offsets and counts.
  memcpy(file.data(), &ehdr, sizeof ehdr);
  return file + note;
}

TEST_F(VersionInfoTest, RecordsOfBothClassesInSegmentsOrSections) {
  // The explicit length 35 keeps the embedded NULs that separate the key=value pairs, which a
  // plain C string would stop at.
  const std::string descriptor = std::string("ProductVersion=1.2\0FileVersion=3.4\0", 35);
  const std::string files[] = {
      BuildElf<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(ELFCLASS64, descriptor, false),
      BuildElf<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(ELFCLASS64, descriptor, true),
      BuildElf<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(ELFCLASS32, descriptor, false),
      BuildElf<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(ELFCLASS32, descriptor, true),
  };
  fs::path path = Root() / "made.so";
  for (const std::string& contents : files) {
    WriteFile(path, contents);
    nqtTraceFileVersionInfo(path.c_str());
    std::vector<std::string> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[2], "   ProductVersion: 1.2");
    EXPECT_EQ(messages[3], "   FileVersion: 3.4");
    // No "SpecialBuild" in this record: the query fails and the trace says so.
    EXPECT_EQ(messages[4].rfind("nqtTraceVersionInfo:VerQueryValue: ", 0), 0u) << messages[4];
  }
}

// Damaged copies of a real library and of made files must give a result or "no
// version info", never a crash or a read outside the file (run under ASan).
TEST_F(VersionInfoTest, MalformedElfFilesAreHandled) {
  std::string library = ReadFile(TraceLibraryPath());
  // The copy must be longer than the 64-bit header so that the patched header fields below lie
  // inside it.
  ASSERT_GT(library.size(), sizeof(Elf64_Ehdr));
  std::vector<std::string> damaged;
  for (size_t length :
       {size_t{4}, size_t{20}, sizeof(Elf64_Ehdr), size_t{200}, size_t{700}, library.size() / 2}) {
    damaged.push_back(library.substr(0, length));
  }
  auto patched = [&](size_t offset, const void* bytes, size_t n) {
    std::string copy = library;
    memcpy(copy.data() + offset, bytes, n);
    damaged.push_back(copy);
  };
  // Offsets this close to 2^64 make any offset plus size wrap around in 64-bit arithmetic.
  const uint64_t huge = 0xfffffffffffffff0ull;
  const uint16_t many = 0xffff;
  patched(offsetof(Elf64_Ehdr, e_phoff), &huge, sizeof huge);
  patched(offsetof(Elf64_Ehdr, e_shoff), &huge, sizeof huge);
  patched(offsetof(Elf64_Ehdr, e_phnum), &many, sizeof many);
  patched(offsetof(Elf64_Ehdr, e_shnum), &many, sizeof many);

  // Made files with lying note and segment sizes.
  std::string made = BuildElf<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(
      ELFCLASS64, std::string("FileVersion=9\0", 14), false);
  // In the made segment file the note starts right after the header and its one program header.
  // Fields 0 and 4 of the note are the name size and the descriptor size.
  const size_t noteAt = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
  const uint32_t hugeSize = 0xffffffff;
  for (size_t field : {size_t{0}, size_t{4}}) {  // n_namesz, n_descsz
    std::string copy = made;
    memcpy(copy.data() + noteAt + field, &hugeSize, sizeof hugeSize);
    damaged.push_back(copy);
  }
  for (size_t field : {offsetof(Elf64_Phdr, p_offset), offsetof(Elf64_Phdr, p_filesz)}) {
    std::string copy = made;
    memcpy(copy.data() + sizeof(Elf64_Ehdr) + field, &huge, sizeof huge);
    damaged.push_back(copy);
  }
  // Random damage to the headers of both.
  std::mt19937 random(20261212);
  for (int i = 0; i < 300; ++i) {
    std::string copy = i % 2 == 0 ? library.substr(0, 4096) : made;
    for (int flips = 0; flips < 8; ++flips) {
      // Damage stays within the first 256 bytes, or the whole file if it is shorter, which covers
      // the headers.
      copy[random() % std::min<size_t>(copy.size(), 256)] = static_cast<char>(random());
    }
    damaged.push_back(copy);
  }

  fs::path path = Root() / "damaged.so";
  for (size_t i = 0; i < damaged.size(); ++i) {
    WriteFile(path, damaged[i]);
    nqtTraceFileVersionInfo(path.c_str());
    std::vector<std::string> messages = TakeMessages();
    // At least the header, the time and one outcome line are required, and the last line must be
    // one of the three known outcomes.
    ASSERT_GE(messages.size(), 3u) << "case " << i;
    EXPECT_TRUE(messages.back() == "nqtTraceVersionInfo: no version info in dll" ||
                messages.back().rfind("   SpecialBuild: ", 0) == 0 ||
                messages.back().rfind("nqtTraceVersionInfo:VerQueryValue: ", 0) == 0)
        << "case " << i << ": " << messages.back();
  }
}

}  // namespace
}  // namespace nqtrace_test
