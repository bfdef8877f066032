#include "runner/plugins/deep_links/LinkSchemes.h"

namespace runner {

// Keep in step with MimeType in runner/linux/tandiro.desktop.in.
QStringList linkSchemes() {
    return {QStringLiteral("pellumo")};
}

}  // namespace runner
