#pragma once

#include <QProxyStyle>

// The application's look for scroll bars: thin rounded handles laid over the content, with
// no arrow buttons and no track, shown while the content scrolls or the pointer is on them.
// Everything else is drawn by the style it wraps.
//
// A scroll area's vertical bar is laid over its content by the area's viewport margins, not
// by the style's overlap: with an overlap the area looks for header views among all its
// descendants whenever its range changes, a walk over every card of a long list each time
// a page of them comes.
class ThinScrollBarStyle final : public QProxyStyle {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThinScrollBarStyle)
public:
    explicit ThinScrollBarStyle(QStyle *base = nullptr);

    // Wraps the application's current style, once.
    static void install();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};
