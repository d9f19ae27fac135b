#pragma once

#include <cstdio>
#include <string>

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar::cli {

// Buffered writer to a stdio stream, flushed in large chunks.
class JsonOut {
  public:
    explicit JsonOut(std::FILE* f) : m_file(f) { m_buf.reserve(1 << 20); }
    ~JsonOut() { flush(); }
    std::string& buf() { return m_buf; }
    void maybeFlush() {
        if (m_buf.size() >= (1 << 20)) flush();
    }
    void flush();

  private:
    std::FILE* m_file;
    std::string m_buf;
};

void writeRecord(JsonOut& out, const LogItemEntity& item);
// The whole store: tip, user, device lines and sessions with their records.
void writeStore(JsonOut& out, const PlanDicObserver& store);
// tipStatus, sessions, records and devices only.
void writeStoreSummary(JsonOut& out, const PlanDicObserver& store);

}  // namespace pellomar::cli
