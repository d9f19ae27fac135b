// gzip, tar and zip writers for the sample files (zlib does the deflating).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "log_gen.hpp"

namespace pellomar::samplegen {

// Whole-buffer gzip with a fixed header (no name, mtime 0, OS "Unix"), so
// the output only depends on the input and the zlib version.
std::string gzip_bytes(std::string_view data, int level = 6);

// A sink that gzips everything it receives into a FILE.
class GzipFileSink final : public Sink {
  public:
    explicit GzipFileSink(std::FILE* out, int level = 6);
    ~GzipFileSink() override;
    GzipFileSink(const GzipFileSink&) = delete;
    GzipFileSink& operator=(const GzipFileSink&) = delete;

    void write(std::string_view chunk) override;
    // Flushes the trailer; returns false on a write error.
    bool finish();

  private:
    struct Impl;
    Impl* impl_;
};

struct ArchiveMember {
    std::string name;
    std::string data;
    std::int64_t mtime = 0;  // seconds since the epoch
};

// A POSIX ustar archive of regular files.
std::string tar_bytes(const std::vector<ArchiveMember>& members);

// A zip archive (deflated members, no extra fields).
std::string zip_bytes(const std::vector<ArchiveMember>& members);

}  // namespace pellomar::samplegen
