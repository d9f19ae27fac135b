#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace pellomar {

// Runs work(p) for p in [0, parts) side by side: part 0 on the calling
// thread, the others on threads of their own; returns when all are done.
template <typename Work>
void runParts(std::size_t parts, const Work& work) {
    std::vector<std::thread> workers;
    if (parts > 1) workers.reserve(parts - 1);
    for (std::size_t p = 1; p < parts; ++p) workers.emplace_back([&work, p] { work(p); });
    if (parts > 0) work(0);
    for (std::thread& w : workers) w.join();
}

}  // namespace pellomar
