// Built only by the layering test, which expects it not to compile: a logic layer's
// include paths hold no widget module.
#include <QWidget>

QWidget *widgetFromLogic() {
    return new QWidget;
}
