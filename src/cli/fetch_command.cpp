#include "cli_args.h"
#include "commands.h"

namespace pellomar::cli {

int runFetch(const std::vector<std::string>&) { throw UsageError("fetch is not available yet"); }

}  // namespace pellomar::cli
