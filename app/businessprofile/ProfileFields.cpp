/*
 * Builds the input rows of the profile pages from the shared components: a text field, a drop-down
 * and a labelled check box. Each function wires the caller's callback into a new widget and
 * returns it under the given parent. The object name goes on the inner control for text fields and
 * check boxes, and on the returned widget for the drop-down.
 */
#include "businessprofile/ProfileFields.h"

#include <QHBoxLayout>
#include <QPointer>

#include <memory>

#include "components/CustomeCheckbox.h"
#include "components/HeadingTextFormField.h"
#include "components/Regular.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"

HeadingTextFormField *profileTextField(ProfileTextFieldParams p, QWidget *parent) {
    auto *controller = new TextEditingController(p.text);
    auto *field = new HeadingTextFormField(controller, p.hint,
                                           {.headingtext = p.heading,
                                            .showhinttext = false,
                                            .type = p.type,
                                            .textInputAction = p.action,
                                            .inputFormatters = std::move(p.formatters),
                                            .onChanged = std::move(p.onChanged)},
                                           parent);
    // The controller has to exist before the field that takes it, so it starts without a parent
    // and is handed over here; the field then deletes it.
    controller->setParent(field);
    field->field()->setObjectName(p.name);
    return field;
}

ORV_Dropdown<QString> *profileChoice(const QString &name, const QStringList &items,
                                     const QString &chosen,
                                     std::function<void(const QString &)> onChosen,
                                     QWidget *parent) {
    ORV_Dropdown<QString>::Params params;
    params.items = items;
    // first() must not be called on an empty list, so with no items the initial item stays unset.
    // With items A and B, a chosen value of C starts at A.
    if (!items.isEmpty()) {
        params.initialItem = items.contains(chosen) ? chosen : items.first();
    }
    params.text = [](const QString &item) { return item; };
    params.onChanged = std::move(onChosen);
    params.decoration.borderColor = QColor(0xBD, 0xBD, 0xBD);
    params.decoration.borderRadius = 6;
    params.decoration.hintSize = 14;
    auto *dropdown = new ORV_Dropdown<QString>(std::move(params), parent);
    dropdown->setObjectName(name);
    return dropdown;
}

QWidget *profileCheck(const QString &name, const QString &label, bool value,
                      std::function<void(CustomeCheckbox *box, bool value)> onChanged,
                      QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The box is made before the taps that read it: they reach it through its pointer.
    auto holder = std::make_shared<QPointer<CustomeCheckbox>>();
    // Box and label share this handler. It reads the box's value at the time of the tap and passes
    // on the opposite, so a box showing true reports false. It does not change the box itself; the
    // caller does that through the pointer it receives. The QPointer turns null once the box is
    // destroyed, and the tap is then ignored.
    const auto flip = [holder, onChanged] {
        if (onChanged && *holder) {
            onChanged(holder->data(), !(*holder)->value());
        }
    };
    // The bool the box reports is dropped in favour of flip's own reading, so a tap on the box and
    // one on the label give the same answer. Without onChanged the box gets an empty function.
    auto *box = new CustomeCheckbox(value, QString(),
                                    onChanged ? std::function<void(bool)>([flip](bool) { flip(); })
                                              : std::function<void(bool)>(),
                                    row);
    *holder = box;
    box->setObjectName(name);
    line->addWidget(box);
    // The box's own label is grey in the dark palette, which does not read on the dark
    // page: the label beside it takes the palette's ink.
    auto *text = new Regular(label, 12, {.start = true});
    if (onChanged) {
        line->addWidget(new Tappable(text, flip, row));
    } else {
        // The label was made without a parent, so in this branch the row takes ownership directly
        // instead of going through a Tappable.
        text->setParent(row);
        line->addWidget(text);
    }
    line->addStretch(1);
    return row;
}
