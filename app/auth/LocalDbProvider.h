#pragma once

#include <QObject>

#include "core/container/ProviderContainer.h"

// The device-contact list. Nothing is kept yet; the realtime link and the
// notification handling already receive it.
class LocalDbProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalDbProvider)
public:
    LocalDbProvider() = default;
    // Contact screens redraw (a record of theirs may have been deleted elsewhere).
    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

inline const Provider<LocalDbProvider> localDbProvider{"localDbProvider"};
