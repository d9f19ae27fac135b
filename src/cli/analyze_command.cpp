#include "cli_args.h"
#include "commands.h"

namespace pellomar::cli {

int runAnalyze(const std::vector<std::string>&) { throw UsageError("analyze is not available yet"); }

}  // namespace pellomar::cli
