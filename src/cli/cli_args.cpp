/*
 * Sorts the command line into values, switches and positional arguments in one pass, against the
 * option names the subcommand passes in; lookups such as required work on the result.
 */
#include "cli_args.h"

namespace pellomar::cli {

Args::Args(const std::vector<std::string>& argv, const std::set<std::string>& valueOptions,
           const std::set<std::string>& flags) {
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so an unknown option after --help still throws.
            m_help = true;
            continue;
        }
        // A lone "-" or "--" and single-dash words fall through to the positional arguments.
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            std::string name = a.substr(2);
            std::string inlineValue;
            bool hasInline = false;
            // Splits at the first equals sign: --user=a=b gives user the value a=b.
            if (auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
                hasInline = true;
            }
            if (valueOptions.count(name)) {
                if (hasInline) {
                    m_values[name] = inlineValue;
                } else {
                    if (i + 1 >= argv.size()) throw UsageError("option --" + name + " needs a value");
                    // The next argument is taken even if it starts with dashes; a repeated option
                    // keeps its last value.
                    m_values[name] = argv[++i];
                }
            } else if (flags.count(name) && !hasInline) {
                m_flags.insert(name);
            } else {
                throw UsageError("unknown option --" + name);
            }
            continue;
        }
        m_positional.push_back(a);
    }
}

std::optional<std::string> Args::value(const std::string& name) const {
    auto it = m_values.find(name);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

std::string Args::required(const std::string& name) const {
    auto v = value(name);
    if (!v) throw UsageError("missing --" + name);
    return *v;
}

}  // namespace pellomar::cli
