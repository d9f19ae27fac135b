#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#ifdef __linux__
#include <sys/mman.h>
#include <sys/prctl.h>
#endif

#include "utils/text_buffer.h"

namespace pellomar {
namespace {

TEST(ArenaTest, AllocationsAreAlignedAndKeepTheirContents) {
    Arena arena;
    std::vector<std::string_view> kept;
    for (int i = 0; i < 100000; ++i) kept.push_back(arena.copy("text" + std::to_string(i)));
    for (int i = 0; i < 100000; i += 997)
        EXPECT_EQ(kept[static_cast<std::size_t>(i)], "text" + std::to_string(i));
    void* p = arena.allocate(24, 16);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    void* big = arena.allocate(10 * 1024 * 1024, 8);
    EXPECT_NE(big, nullptr);
}

// Sizes and alignments as the decoder asks for them (texts, records, JSON
// storage), over enough rounds to fill several blocks, then single ones
// bigger than a block, malloc'd and mapped. Every allocation is aligned,
// usable in full, keeps what was written into it while the others are
// written, and lies at least the redzone away from every other one.
TEST(ArenaTest, AllocationsOverManyBlocksAreAlignedWholeAndApart) {
    struct Request {
        std::size_t bytes, align;
    };
    const Request repeated[] = {{0, 1},  {1, 1},   {3, 1},  {7, 2},    {8, 8},
                                {13, 4}, {24, 16}, {96, 8}, {100, 32}, {4096, 64}};
    const Request single[] = {{70000, 8}, {300001, 16}, {std::size_t{3} << 20, 8}};
    std::vector<Request> requests;
    for (int round = 0; round < 1000; ++round)
        requests.insert(requests.end(), std::begin(repeated), std::end(repeated));
    requests.insert(requests.end(), std::begin(single), std::end(single));

    struct Taken {
        char* p;
        std::size_t bytes;
        unsigned char fill;
    };
    Arena arena;
    std::vector<Taken> taken;
    std::size_t total = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        char* p = static_cast<char*>(arena.allocate(r.bytes, r.align));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % r.align, 0u)
            << r.bytes << " bytes, align " << r.align;
        const auto fill = static_cast<unsigned char>(i * 37 + 1);
        std::memset(p, fill, r.bytes);
        taken.push_back({p, r.bytes, fill});
        total += r.bytes;
    }
    EXPECT_GE(arena.bytesReserved(), total + taken.size() * kArenaRedzone);

    for (const Taken& t : taken) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(t.p);
        ASSERT_TRUE(std::all_of(bytes, bytes + t.bytes, [&](unsigned char b) { return b == t.fill; }))
            << "an allocation of " << t.bytes << " bytes was overwritten";
    }
    std::sort(taken.begin(), taken.end(),
              [](const Taken& a, const Taken& b) { return a.p != b.p ? a.p < b.p : a.bytes < b.bytes; });
    for (std::size_t i = 1; i < taken.size(); ++i) {
        const Taken& before = taken[i - 1];
        ASSERT_GE(reinterpret_cast<std::uintptr_t>(taken[i].p),
                  reinterpret_cast<std::uintptr_t>(before.p) + before.bytes + kArenaRedzone)
            << "an allocation of " << taken[i].bytes << " bytes too close after one of " << before.bytes;
    }
}

// What an arena gives back (on release, or when it goes) is usable in full by
// the next owner of that memory, malloc'd or mapped, and by the arena itself.
TEST(ArenaTest, MemoryGivenBackIsWhollyUsableAgain) {
    const std::size_t mapped = std::size_t{4} << 20;
    for (int round = 0; round < 3; ++round) {
        Arena arena;
        for (int n = 0; n < 2; ++n) {
            // A malloc'd block and a mapped one, each used only at its start.
            arena.allocateChars(16);
            arena.allocateChars((std::size_t{3} << 20) + 1);
            EXPECT_GE(arena.bytesReserved(), mapped);
            arena.release();
            EXPECT_EQ(arena.bytesReserved(), 0u);
            MemoryBlock next(mapped);
            std::memset(next.data(), 'm', next.size());
            std::vector<char> heap(256 * 1024, 'h');
            EXPECT_EQ(next.data()[next.size() - 1], 'm');
            EXPECT_EQ(heap.back(), 'h');
        }
        arena.allocateChars(1 << 20);
    }
    Arena again;
    char* p = again.allocateChars(100);
    std::memset(p, 'a', 100);
    EXPECT_EQ(std::string_view(p, 100), std::string(100, 'a'));
}

#ifdef __linux__
// Whether any page of [from, to) is resident.
bool anyResident(const char* from, const char* to) {
    const std::size_t page = MemoryBlock::pageSize();
    std::vector<unsigned char> pages((static_cast<std::size_t>(to - from) + page - 1) / page);
    if (mincore(const_cast<char*>(from), static_cast<std::size_t>(to - from), pages.data()) != 0) return true;
    return std::any_of(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; });
}

// After a decode, the last block's memory past what was allocated goes back
// (with huge pages, the page holding the end of the last allocation counts
// whole); what was allocated keeps its contents, and the arena goes on.
TEST(ArenaTest, TrimGivesBackTheLastBlocksUnusedMemoryOnly) {
    const std::size_t page = MemoryBlock::pageSize();
    const std::size_t used = (std::size_t{3} << 20) + 12345;  // in a 4 MiB mapped block
    Arena arena;
    arena.trim();  // nothing yet: nothing to give back
    char* p = arena.allocateChars(used);
    std::memset(p, 'a', used);
    char* blockEnd = p + (std::size_t{4} << 20);
    arena.trim();
    char* tail = p + ((used + 64 + page - 1) / page + 1) * page;
    EXPECT_FALSE(anyResident(tail, blockEnd));
    EXPECT_EQ(std::count(p, p + used, 'a'), static_cast<std::ptrdiff_t>(used));
    // Allocating goes on, in the trimmed block and beyond it.
    char* q = arena.allocateChars(1000);
    std::memset(q, 'b', 1000);
    char* r = arena.allocateChars(std::size_t{8} << 20);
    std::memset(r, 'c', std::size_t{8} << 20);
    arena.trim();
    EXPECT_EQ(std::count(q, q + 1000, 'b'), 1000);
    EXPECT_EQ(r[(std::size_t{8} << 20) - 1], 'c');
    EXPECT_EQ(p[used - 1], 'a');
    // A small block from the heap gives nothing back and stays usable.
    Arena small;
    char* s = small.allocateChars(100);
    std::memset(s, 's', 100);
    small.trim();
    EXPECT_EQ(std::count(s, s + 100, 's'), 100);
}
#endif

TEST(HugePagePolicyTest, NamesParseToTheirPoliciesAndNothingElseDoes) {
    struct Case {
        const char* text;
        std::optional<HugePagePolicy> policy;
    };
    const Case cases[] = {
        {"advise", HugePagePolicy::Advise},
        {"none", HugePagePolicy::None},
        {"never", HugePagePolicy::Never},
        {"disable", HugePagePolicy::Disable},
        {"", std::nullopt},
        {"Advise", std::nullopt},
        {"never ", std::nullopt},
        {"always", std::nullopt},
        {"madvise", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseHugePagePolicy(c.text), c.policy);
        if (c.policy) {
            EXPECT_EQ(hugePagePolicyName(*c.policy), c.text);
        }
    }
}

#ifdef __linux__
// The VmFlags line of the mapping that holds `address` in /proc/self/smaps,
// as a list of its two-letter flags.
std::vector<std::string> mappingFlags(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long long start = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            std::istringstream flags(line.substr(8));
            std::vector<std::string> out;
            for (std::string f; flags >> f;) out.push_back(f);
            return out;
        }
    }
    return {};
}

bool has(const std::vector<std::string>& flags, const char* flag) {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}
#endif

// Under every policy a big block is mapped, usable in full and keeps its
// contents when it grows; the mapping carries the advice of the policy
// (Advise: huge pages asked for, Never: refused, None and Disable: neither)
// and Disable switches huge pages off for the process until another policy is
// set.
TEST(HugePagePolicyTest, BigBlocksWorkAndCarryTheAdviceOfEachPolicy) {
    const HugePagePolicy before = hugePagePolicy();
#ifdef __linux__
    const bool thpKernel = std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled");
    const int disabledAtStart = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
#endif
    struct Case {
        HugePagePolicy policy;
        bool advised, refused, processOff;
    };
    const Case cases[] = {
        {HugePagePolicy::Advise, true, false, false}, {HugePagePolicy::None, false, false, false},
        {HugePagePolicy::Never, false, true, false},  {HugePagePolicy::Disable, false, false, true},
        {HugePagePolicy::Advise, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(hugePagePolicyName(c.policy)));
        setHugePagePolicy(c.policy);
        EXPECT_EQ(hugePagePolicy(), c.policy);
        MemoryBlock block((std::size_t{3} << 20) + 5);
        ASSERT_NE(block.data(), nullptr);
        ASSERT_GE(block.size(), (std::size_t{3} << 20) + 5);
        for (std::size_t i = 0; i < block.size(); i += 4096) block.data()[i] = static_cast<char>(i / 4096);
        block.data()[block.size() - 1] = 'e';
        const std::size_t oldSize = block.size();
        block.grow(std::size_t{9} << 20);
        ASSERT_GE(block.size(), std::size_t{9} << 20);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < oldSize; i += 4096)
            wrong += block.data()[i] != static_cast<char>(i / 4096);
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(block.data()[oldSize - 1], 'e');
        std::memset(block.data() + oldSize, 'g', block.size() - oldSize);
        EXPECT_EQ(block.data()[block.size() - 1], 'g');
#ifdef __linux__
        if (thpKernel) {
            for (const char* part : {block.data(), block.data() + block.size() - 1}) {
                const std::vector<std::string> flags = mappingFlags(part);
                ASSERT_FALSE(flags.empty()) << "no VmFlags for the block";
                EXPECT_EQ(has(flags, "hg"), c.advised);
                EXPECT_EQ(has(flags, "nh"), c.refused);
            }
        }
        if (disabledAtStart == 0) {
            EXPECT_EQ(prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), c.processOff ? 1 : 0);
        }
#endif
    }
    setHugePagePolicy(before);
}

// In AddressSanitizer builds a read just past an allocation, anywhere in the
// redzone up to the next allocation, in the unused rest of its block or just
// before it is reported.
TEST(ArenaRedzoneDeathTest, ReadsOutsideAnAllocationAreReported) {
#if PELLOMAR_ASAN
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::size_t bytes;
        std::ptrdiff_t at;
    };
    const Case cases[] = {
        {"the byte after a one-byte text", 1, 1},
        {"the byte after 13 bytes, in the same granule", 13, 13},
        {"the byte after a whole granule", 8, 8},
        {"the last byte of the redzone", 13, 23},
        {"the unused rest of the block", 16, 4096},
        {"the byte before, in the redzone of the allocation before", 16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena arena;
        arena.allocateChars(5);
        char* p = arena.allocateChars(c.bytes);
        char* after = arena.allocateChars(5);
        std::memset(p, 'x', c.bytes);
        std::memset(after, 'y', 5);
        EXPECT_DEATH(
            {
                volatile char read = p[c.at];
                (void)read;
            },
            "AddressSanitizer: use-after-poison");
    }
#else
    GTEST_SKIP() << "arena redzones exist only in AddressSanitizer builds (the asan preset)";
#endif
}

}  // namespace
}  // namespace pellomar
