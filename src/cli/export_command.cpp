#include "cli_args.h"
#include "commands.h"

namespace pellomar::cli {

int runExport(const std::vector<std::string>&) { throw UsageError("export is not available yet"); }

}  // namespace pellomar::cli
