#pragma once

#include "web/WebContent.h"

class QWidget;

// Loads the web module beside the app the first time a web page asks for it. Without the
// module (or where the web engine cannot run) there is no embedded view and the page
// offers the browser instead.
namespace WebContentModule {

// A new view for parent, or nullptr.
WebContent *create(QWidget *parent, WebContent::Hooks hooks);

}  // namespace WebContentModule
