// What the window benchmarks share: a navigator that goes nowhere, and a
// main that runs the benchmarks in a QApplication on the offscreen display
// platform (unless QT_QPA_PLATFORM says otherwise), in local time of
// Asia/Shanghai unless TZ says otherwise.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "ui/navigation/navigator.h"

namespace pellomar::bench {

class NullNavigator : public Navigator {
  public:
    void go(const QString&) override {}
    void push(const QString&) override {}
    void pop() override {}
    QString location() const override { return {}; }
};

inline int runOffscreenBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Asia/Shanghai");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace pellomar::bench
