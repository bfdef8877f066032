#pragma once

#include <QStringList>

namespace BusinessProfileScreens {

void registerBusinessProfileScreens();
// --business-profile opens the wizard once start-up has shown its first screen.
void openFromCommandLine(const QStringList &arguments);

}  // namespace BusinessProfileScreens
