#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Whether this is an AddressSanitizer build (gcc defines the macro, clang
// answers __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define PELLOMAR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLOMAR_ASAN 1
#endif
#endif
#ifndef PELLOMAR_ASAN
#define PELLOMAR_ASAN 0
#endif

namespace pellomar {

// Zero bytes kept readable after the end of every text, so the JSON scanner
// can look ahead in 16-byte steps without checking the end at each byte.
inline constexpr std::size_t kTextPadding = 64;

// How blocks from 2 MiB up ask the system for transparent huge pages.
// Advise asks for them on each block (madvise MADV_HUGEPAGE): fewer page
// faults, but where the system's defrag setting is "madvise" a fault may stop
// to compact memory first, so a run may take twice as long as the one before.
// None leaves the choice to the system's setting; Never refuses them on each
// block (MADV_NOHUGEPAGE); Disable switches them off for the whole process
// (prctl PR_SET_THP_DISABLE, at the first big block mapped under it).
enum class HugePagePolicy { Advise, None, Never, Disable };

// Advise: with enabled and defrag both "madvise", decoding a 256 MB day took
// about half the time of the other policies at the median, and its 90th
// percentile was the lowest too: the page faults of 4 KiB pages cost more than
// the occasional stall.
inline constexpr HugePagePolicy kDefaultHugePagePolicy = HugePagePolicy::Advise;

// "advise", "none", "never", "disable"; nothing for any other text.
std::optional<HugePagePolicy> parseHugePagePolicy(std::string_view name);
std::string_view hugePagePolicyName(HugePagePolicy policy);

// The policy of the blocks mapped from now on. Unless set, it is read once
// from the environment variable PELLOMAR_HUGE_PAGES (a measuring aid: one
// of the names above; any other value is reported on stderr and ignored),
// else kDefaultHugePagePolicy.
HugePagePolicy hugePagePolicy();
// Sets it (tests, measurements). Leaving Disable switches huge pages back on
// for the process if this code switched them off.
void setHugePagePolicy(HugePagePolicy policy);

// A block of memory for big data. Blocks from 2 MiB up are mapped whole and
// grow in place; whether they get transparent huge pages is up to
// hugePagePolicy().
class MemoryBlock {
  public:
    MemoryBlock() = default;
    explicit MemoryBlock(std::size_t bytes);
    ~MemoryBlock();
    MemoryBlock(MemoryBlock&& other) noexcept;
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    // A block of `bytes` (rounded up to whole pages) whose first `fileBytes`
    // (a multiple of the page size) are the start of the regular file `fd`,
    // mapped read-only and private, the rest zero and writable. The file's
    // pages are the system's file cache: no fresh memory is taken for them.
    // Throws std::system_error when the file cannot be mapped.
    static MemoryBlock mapFile(int fd, std::size_t fileBytes, std::size_t bytes);
    static std::size_t pageSize();

    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Whether the start of the block is a file's read-only pages.
    bool fileBacked() const { return m_fileBytes != 0; }
    // Grows to at least `bytes`, keeping the contents (a file's pages become
    // a writable copy).
    void grow(std::size_t bytes);
    // Gives the memory of the whole pages from `offset` on back to the
    // system; they stay part of the block and read as zero when touched
    // again. Only mapped blocks give anything back.
    void releaseFrom(std::size_t offset);

  private:
    void release();
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_fileBytes = 0;
    bool m_mapped = false;
};

// One downloaded log text, immutable once filled, shared by the stores of a
// platform and by the records that point into it.
class TextBuffer {
  public:
    TextBuffer() = default;
    explicit TextBuffer(std::size_t capacity);

    std::string_view view() const { return {m_block.data() ? m_block.data() : "", m_size}; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Filling, before the buffer is shared.
    char* data() {
        makeWritable();
        return m_block.data();
    }
    std::size_t capacity() const { return m_block.size() > kTextPadding ? m_block.size() - kTextPadding : 0; }
    void reserve(std::size_t capacity);
    void append(const char* bytes, std::size_t n);
    void setSize(std::size_t n);  // zero-fills the padding after n

    // The regular file `fd` of `size` bytes as a text, read into memory of
    // its own; or, with `mapWholePages`, its whole pages mapped from the file
    // (see MemoryBlock::mapFile) and only its last partial page read, so that
    // the padding stays zero even when the file grows meanwhile. A file that
    // is shorter now gives what is there. Throws std::system_error when the
    // file cannot be mapped, std::runtime_error with the reason when it
    // cannot be read.
    static TextBuffer fromFile(int fd, std::size_t size, bool mapWholePages);
    bool fileBacked() const { return m_block.fileBacked(); }

  private:
    // Filling a text mapped from a file first makes it a copy of its own.
    void makeWritable();
    MemoryBlock m_block;
    std::size_t m_size = 0;
};

using SharedText = std::shared_ptr<const TextBuffer>;

SharedText makeSharedText(std::string_view text);
inline std::string_view textOf(const SharedText& t) {
    return t ? t->view() : std::string_view();
}

// Bytes after every arena allocation that AddressSanitizer builds keep
// poisoned, so that a read past the end of one allocation is reported rather
// than landing in the next one; none in other builds.
inline constexpr std::size_t kArenaRedzone = PELLOMAR_ASAN ? 8 : 0;

// Bump allocator for the records and texts of one decode; everything lives
// until the arena goes. In AddressSanitizer builds the unused rest of each
// block and a redzone of at least kArenaRedzone bytes after each allocation
// are poisoned.
class Arena {
  public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void* allocate(std::size_t bytes, std::size_t align);
    char* allocateChars(std::size_t n) { return static_cast<char*>(allocate(n, 1)); }
    std::string_view copy(std::string_view text);
    std::size_t bytesReserved() const { return m_reserved; }
    // Gives all memory back; nothing allocated before may be used afterwards.
    void release();
    // Gives back the memory of the last block past what was allocated (a
    // huge page there counts whole when only its start is used); what was
    // allocated stays, and allocating goes on as before.
    void trim();

  private:
    void newBlock(std::size_t atLeast);
    std::unique_ptr<MemoryBlock[]> m_blocks;
    std::size_t m_blockCount = 0;
    std::size_t m_blockCapacity = 0;
    char* m_cur = nullptr;
    char* m_end = nullptr;
    std::size_t m_nextSize = std::size_t{256} * 1024;
    std::size_t m_reserved = 0;
};

}  // namespace pellomar
