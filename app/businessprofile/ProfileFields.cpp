#include "businessprofile/ProfileFields.h"

#include "components/HeadingTextFormField.h"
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
