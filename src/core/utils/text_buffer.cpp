#include "utils/text_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#if PELLOMAR_ASAN
#include <sanitizer/asan_interface.h>
#define PELLOMAR_ASAN_POISON(addr, size) ASAN_POISON_MEMORY_REGION(addr, size)
#define PELLOMAR_ASAN_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION(addr, size)
#else
#define PELLOMAR_ASAN_POISON(addr, size)
#define PELLOMAR_ASAN_UNPOISON(addr, size)
#endif

namespace pellomar {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} * 1024 * 1024;

// AddressSanitizer keeps one shadow byte per granule of 8 bytes, saying how
// many of the granule's first bytes may be used: all, the first k, or none.
// Unpoisoning a range that starts inside a granule therefore opens that
// granule from its first byte, and poisoning a range that ends inside a
// granule poisons that granule only when its bytes after the range are
// unusable already. Hence the arena's rule in these builds:
// - every allocation starts on a granule boundary, so that unpoisoning it
//   opens none of the redzone before it;
// - an allocation of n bytes is followed by at least kArenaRedzone (8) bytes
//   before the next one starts: the rest of its last granule stays poisoned
//   (the shadow says "the first n % 8 bytes"), and so does at least one
//   whole granule after it;
// - a new block is poisoned whole (blocks start on a granule boundary), and
//   each allocation unpoisons exactly its own bytes.
constexpr std::size_t kAsanGranule = 8;

std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

constexpr int kPolicyUnread = -1;
std::atomic<int> g_policy{kPolicyUnread};
// Whether this code has switched huge pages off for the process.
std::atomic<bool> g_processDisabled{false};

void setProcessHugePages([[maybe_unused]] bool disabled) {
#if defined(__linux__) && defined(PR_SET_THP_DISABLE)
    prctl(PR_SET_THP_DISABLE, disabled ? 1 : 0, 0, 0, 0);
#endif
}

// The one place where a freshly mapped (or grown) block meets the policy.
void applyHugePagePolicy([[maybe_unused]] void* p, [[maybe_unused]] std::size_t size) {
    switch (hugePagePolicy()) {
        case HugePagePolicy::Advise:
#ifdef MADV_HUGEPAGE
            madvise(p, size, MADV_HUGEPAGE);
#endif
            break;
        case HugePagePolicy::None:
            break;
        case HugePagePolicy::Never:
#ifdef MADV_NOHUGEPAGE
            madvise(p, size, MADV_NOHUGEPAGE);
#endif
            break;
        case HugePagePolicy::Disable:
            if (!g_processDisabled.exchange(true)) setProcessHugePages(true);
            break;
    }
}

}  // namespace

std::optional<HugePagePolicy> parseHugePagePolicy(std::string_view name) {
    for (HugePagePolicy p :
         {HugePagePolicy::Advise, HugePagePolicy::None, HugePagePolicy::Never, HugePagePolicy::Disable})
        if (name == hugePagePolicyName(p)) return p;
    return std::nullopt;
}

std::string_view hugePagePolicyName(HugePagePolicy policy) {
    switch (policy) {
        case HugePagePolicy::Advise:
            return "advise";
        case HugePagePolicy::None:
            return "none";
        case HugePagePolicy::Never:
            return "never";
        case HugePagePolicy::Disable:
            return "disable";
    }
    return "advise";
}

HugePagePolicy hugePagePolicy() {
    int value = g_policy.load(std::memory_order_relaxed);
    if (value == kPolicyUnread) {
        HugePagePolicy chosen = kDefaultHugePagePolicy;
        if (const char* env = std::getenv("PELLOMAR_HUGE_PAGES"); env != nullptr && *env != '\0') {
            if (auto parsed = parseHugePagePolicy(env)) {
                chosen = *parsed;
            } else {
                std::fprintf(stderr,
                             "PELLOMAR_HUGE_PAGES=%s is not advise, none, never or disable; using %s\n", env,
                             hugePagePolicyName(chosen).data());
            }
        }
        int expected = kPolicyUnread;
        // The first reader decides; a policy set meanwhile wins.
        g_policy.compare_exchange_strong(expected, static_cast<int>(chosen));
        value = g_policy.load(std::memory_order_relaxed);
    }
    return static_cast<HugePagePolicy>(value);
}

void setHugePagePolicy(HugePagePolicy policy) {
    g_policy.store(static_cast<int>(policy));
    if (policy != HugePagePolicy::Disable && g_processDisabled.exchange(false)) setProcessHugePages(false);
}

MemoryBlock::MemoryBlock(std::size_t bytes) {
    if (bytes == 0) return;
    if (bytes >= kHugePage) {
        std::size_t size = roundUp(bytes, kHugePage);
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        applyHugePagePolicy(p, size);
        m_data = static_cast<char*>(p);
        m_size = size;
        m_mapped = true;
    } else {
        m_data = static_cast<char*>(std::malloc(bytes));
        if (m_data == nullptr) throw std::bad_alloc();
        m_size = bytes;
    }
}

void MemoryBlock::releaseFrom(std::size_t offset) {
    if (!m_mapped) return;
    const std::size_t start = roundUp(offset, pageSize());
    if (start >= m_size) return;
    // Advice only: when it is refused, the memory simply stays.
    (void)madvise(m_data + start, m_size - start, MADV_DONTNEED);
}

std::size_t MemoryBlock::pageSize() {
    static const std::size_t size = [] {
        long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<std::size_t>(p) : std::size_t{4096};
    }();
    return size;
}

MemoryBlock MemoryBlock::mapFile(int fd, std::size_t fileBytes, std::size_t bytes) {
    const std::size_t size = roundUp(std::max(bytes, fileBytes), pageSize());
    MemoryBlock block;
    // The block starts on a 2 MiB boundary, as the file does: where the file
    // cache holds the file in 2 MiB pages, the system can then map each of
    // them whole instead of as 512 small pages.
    constexpr std::size_t kAlign = std::size_t{2} << 20;
    void* reserved = mmap(nullptr, size + kAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) throw std::bad_alloc();
    char* const base = static_cast<char*>(reserved);
    const std::size_t head = (kAlign - reinterpret_cast<std::uintptr_t>(base) % kAlign) % kAlign;
    char* const p = base + head;
    // What the alignment left over before and after the block goes back.
    if (head > 0) munmap(base, head);
    munmap(p + size, kAlign - head);
    block.m_data = p;
    block.m_size = size;
    block.m_mapped = true;
    if (fileBytes != 0) {
        // Read-only, so that asking for the pages up front takes the file
        // cache's pages as they are instead of copying them.
        void* f = mmap(p, fileBytes, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0);
        if (f == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "mmap");
        block.m_fileBytes = fileBytes;
    }
    return block;
}

MemoryBlock::~MemoryBlock() {
    release();
}

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_fileBytes(std::exchange(other.m_fileBytes, 0)),
      m_mapped(std::exchange(other.m_mapped, false)) {}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_fileBytes = std::exchange(other.m_fileBytes, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void MemoryBlock::release() {
    if (m_data == nullptr) return;
    // An arena's block may be partly poisoned; the allocator (or the next
    // mapping at this address) must find it usable again.
    PELLOMAR_ASAN_UNPOISON(m_data, m_size);
    if (m_mapped) {
        munmap(m_data, m_size);
    } else {
        std::free(m_data);
    }
    m_data = nullptr;
    m_size = 0;
    m_fileBytes = 0;
}

void MemoryBlock::grow(std::size_t bytes) {
    if (bytes <= m_size) return;
    // Both ways below move the contents: the copy reads all of the block, and
    // a moved mapping must not leave poisoned shadow behind.
    PELLOMAR_ASAN_UNPOISON(m_data, m_size);
#ifdef __linux__
    // Linux grows a mapping in place, or moves it, without copying; elsewhere
    // a bigger block takes a copy, as for malloc'd blocks.
    if (m_mapped && m_fileBytes == 0) {
        std::size_t size = roundUp(bytes, kHugePage);
        void* p = mremap(m_data, m_size, size, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) throw std::bad_alloc();
        applyHugePagePolicy(p, size);
        m_data = static_cast<char*>(p);
        m_size = size;
        return;
    }
#endif
    MemoryBlock bigger(bytes);
    if (m_data != nullptr) std::memcpy(bigger.m_data, m_data, m_size);
    *this = std::move(bigger);
}

TextBuffer::TextBuffer(std::size_t capacity) : m_block(capacity + kTextPadding) {
    std::memset(m_block.data(), 0, kTextPadding);
}

TextBuffer TextBuffer::fromFile(int fd, std::size_t size, bool mapWholePages) {
    const std::size_t whole = mapWholePages ? size / MemoryBlock::pageSize() * MemoryBlock::pageSize() : 0;
    TextBuffer text;
    if (whole == 0) {
        text = TextBuffer(size);
    } else {
        text.m_block = MemoryBlock::mapFile(fd, whole, size + kTextPadding);
    }
    // The rest after the whole pages, or all of the file.
    std::size_t done = whole;
    while (done < size) {
        ssize_t n = ::pread(fd, text.m_block.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::strerror(errno));
        }
        if (n == 0) break;  // the file is shorter now: what was there
        done += static_cast<std::size_t>(n);
    }
    if (whole == 0) {
        text.setSize(done);
    } else {
        text.m_size = done;  // past `done` the block is a fresh mapping's zeros
    }
    return text;
}

void TextBuffer::makeWritable() {
    if (!m_block.fileBacked()) return;
    MemoryBlock copy(m_block.size());
    std::memcpy(copy.data(), m_block.data(), m_block.size());
    m_block = std::move(copy);
}

void TextBuffer::reserve(std::size_t capacity) {
    makeWritable();
    if (capacity + kTextPadding <= m_block.size()) return;
    m_block.grow(capacity + kTextPadding);
}

void TextBuffer::append(const char* bytes, std::size_t n) {
    makeWritable();
    if (m_size + n > capacity()) reserve(std::max(m_size + n, capacity() * 2));
    std::memcpy(m_block.data() + m_size, bytes, n);
    m_size += n;
    std::memset(m_block.data() + m_size, 0, kTextPadding);
}

void TextBuffer::setSize(std::size_t n) {
    makeWritable();
    if (n > capacity()) reserve(n);
    m_size = n;
    std::memset(m_block.data() + m_size, 0, kTextPadding);
}

SharedText makeSharedText(std::string_view text) {
    auto buffer = std::make_shared<TextBuffer>(text.size());
    if (!text.empty()) std::memcpy(buffer->data(), text.data(), text.size());
    buffer->setSize(text.size());
    return buffer;
}

void* Arena::allocate(std::size_t bytes, std::size_t align) {
    if constexpr (kArenaRedzone != 0) align = std::max(align, kAsanGranule);
    auto addr = reinterpret_cast<std::uintptr_t>(m_cur);
    std::uintptr_t aligned = (addr + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
    if (m_cur == nullptr || aligned + bytes + kArenaRedzone > reinterpret_cast<std::uintptr_t>(m_end)) {
        newBlock(bytes + align + kArenaRedzone);
        addr = reinterpret_cast<std::uintptr_t>(m_cur);
        aligned = (addr + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
    }
    char* const start = m_cur + (aligned - addr);
    m_cur = start + bytes + kArenaRedzone;
    PELLOMAR_ASAN_UNPOISON(reinterpret_cast<void*>(aligned), bytes);
    return start;
}

std::string_view Arena::copy(std::string_view text) {
    if (text.empty()) return {};
    char* p = allocateChars(text.size());
    std::memcpy(p, text.data(), text.size());
    return {p, text.size()};
}

void Arena::newBlock(std::size_t atLeast) {
    std::size_t size = std::max(m_nextSize, atLeast);
    if (m_nextSize < std::size_t{64} * 1024 * 1024) m_nextSize *= 2;
    if (m_blockCount == m_blockCapacity) {
        std::size_t cap = m_blockCapacity == 0 ? 8 : m_blockCapacity * 2;
        auto blocks = std::make_unique<MemoryBlock[]>(cap);
        for (std::size_t i = 0; i < m_blockCount; ++i) blocks[i] = std::move(m_blocks[i]);
        m_blocks = std::move(blocks);
        m_blockCapacity = cap;
    }
    m_blocks[m_blockCount] = MemoryBlock(size);
    m_cur = m_blocks[m_blockCount].data();
    m_end = m_cur + m_blocks[m_blockCount].size();
    PELLOMAR_ASAN_POISON(m_cur, m_blocks[m_blockCount].size());
    m_reserved += m_blocks[m_blockCount].size();
    ++m_blockCount;
}

void Arena::trim() {
    if (m_blockCount == 0) return;
    MemoryBlock& last = m_blocks[m_blockCount - 1];
    last.releaseFrom(static_cast<std::size_t>(m_cur - last.data()));
}

void Arena::release() {
    m_blocks.reset();
    m_blockCount = 0;
    m_blockCapacity = 0;
    m_cur = nullptr;
    m_end = nullptr;
    m_nextSize = std::size_t{256} * 1024;
    m_reserved = 0;
}

}  // namespace pellomar
