/*
 * Flattens a JSON map into form fields by walking it depth first and building each field's name on
 * the way down.
 */
#include "state/business/MapForm.h"

#include "models/rules/Converters.h"

namespace business {

namespace {

void addMapValue(FormData &form, const QString &name, const nlohmann::ordered_json &value) {
    if (value.is_object()) {
        for (const auto &[key, inner] : value.items()) {
            const QString innerKey = QString::fromStdString(key);
            addMapValue(form, name.isEmpty() ? innerKey : name + u'[' + innerKey + u']', inner);
        }
        return;
    }
    if (value.is_array()) {
        qsizetype index = 0;
        for (const nlohmann::ordered_json &element : value) {
            // The index counts plain elements too: "l": ["x", {"c": "y"}] gives l=x and l[1][c]=y.
            // An empty list or map adds no field.
            if (element.is_object() || element.is_array()) {
                addMapValue(form, name + u'[' + QString::number(index) + u']', element);
            } else {
                addMapValue(form, name, element);
            }
            ++index;
        }
        return;
    }
    form.addField(name, value.is_null() ? QString() : rules::textForm(value));
}

}  // namespace

void addMapFields(FormData &form, const nlohmann::ordered_json &map) {
    // Anything but a map has no keys to name fields by, so it adds nothing.
    if (map.is_object()) {
        addMapValue(form, QString(), map);
    }
}

}  // namespace business
