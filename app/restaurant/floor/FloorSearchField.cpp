/*
 * Stacks the given label over a new line edit, ties both styles to the theme and adds the pair to
 * the caller's layout. No signal is connected here, so the caller listens on the returned field.
 */
#include "restaurant/floor/FloorSearchField.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "components/ThemePalette.h"
#include "restaurant/floor/FloorLook.h"

QLineEdit *addFloorSearchField(QBoxLayout *into, QLabel *label, const QString &objectName,
                               const QString &placeholder, QWidget *parent) {
    auto *box = new QVBoxLayout();
    box->setContentsMargins(16, 0, 16, 0);
    box->setSpacing(4);
    ThemePalette::followStyle(label, [] {
        return QStringLiteral("font-size:12px;color:%1;")
            .arg(floorlook::ink(QStringLiteral("#475569")));
    });
    box->addWidget(label);
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setMinimumHeight(36);
    // The theme's field ink and hint, on the floor's field.
    ThemePalette::followStyle(field, [] {
        // Both colours are looked up inside the function, so applying the style again after a
        // theme change picks up the new ones.
        return QStringLiteral(
                   "QLineEdit{background:%1;color:%2;border:1px solid #E2E8F0;"
                   "border-radius:8px;padding:0 10px;}")
            .arg(floorlook::card().name(), ThemePalette::ink().name());
    });
    ThemePalette::follow(field);
    box->addWidget(field);
    into->addLayout(box);
    return field;
}
