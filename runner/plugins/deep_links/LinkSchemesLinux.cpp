#include "runner/plugins/deep_links/LinkSchemes.h"

namespace runner {

// Installing tandiro.desktop (MimeType=x-scheme-handler/pellumo) registers the scheme;
// the desktop then starts Tandiro with the link as its argument.
void registerLinkSchemes(const QString &) {}

}  // namespace runner
