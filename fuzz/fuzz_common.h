#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "decode_dump.h"
#include "logparse/manager/log_plan_manager.h"
#include "logparse/manager/register_log_manager.h"
#include "utils/body_decode.h"
#include "utils/work_pool.h"

namespace pellomar::fuzz {

// Decodes the input as a platform text for the three apps, for two users: one
// that appears in the seeds and the empty one. Each text is decoded once in one
// pass and once cut into parts of a few bytes to a few lines on two threads;
// the two results must be the same.
inline int decodeForFuzzing(LogPlatform platform, const std::uint8_t* data, std::size_t size) {
    static bool loaded = [] {
        RegisterLogManager::registerManager().registerAll();
        return true;
    }();
    (void)loaded;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!isValidUtf8(bytes)) return 0;  // bodies are checked before they reach the decoders
    SharedText text = makeSharedText(bytes);
    static WorkPool pool(1);
    const std::size_t partBytes = 1 + (size == 0 ? 0 : data[size - 1] % 96);
    for (const char* user : {"20231234", ""}) {
        PlatformDecodeResult result = decodePlatform(platform, text, user, {}, {1, 0, nullptr});
        PlatformDecodeResult parts = decodePlatform(platform, text, user, {}, {2, partBytes, &pool});
        if (test::dumpResult(result) != test::dumpResult(parts)) {
            std::fprintf(stderr, "decoding in parts of %zu bytes differs from one pass (user \"%s\")\n",
                         partBytes, user);
            std::abort();
        }
        // Touch every record so lifetimes are exercised too.
        std::size_t total = 0;
        for (auto& app : result.apps)
            for (const auto& [session, folders] : app.planDic)
                for (const auto& [folder, list] : folders)
                    for (const auto& r : list) total += r->attachment().size() + r->params().object().size();
        (void)total;
    }
    return 0;
}

}  // namespace pellomar::fuzz
