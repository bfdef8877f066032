#include <windows.h>

#include "runner/plugins/deep_links/LaunchCommandLine.h"

namespace runner {

// The line as the system started the process, before any splitting into arguments.
std::optional<QString> systemCommandLine() {
    const wchar_t *line = GetCommandLineW();
    if (line == nullptr) {
        return std::nullopt;
    }
    return QString::fromWCharArray(line);
}

}  // namespace runner
