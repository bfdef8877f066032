#include "runner/plugins/deep_links/LaunchCommandLine.h"

namespace runner {

// The desktop passes the link as one argument of argv; there is no other form to read.
std::optional<QString> systemCommandLine() {
    return std::nullopt;
}

}  // namespace runner
