#pragma once

#include "components/TextElement.h"

// A thin grey caption, centred, in the screens' default face.
class PopinsTextThin final : public TextElement {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopinsTextThin)
public:
    explicit PopinsTextThin(const QString &text, QWidget *parent = nullptr);
};
