#pragma once

#include <QWidget>

#include <functional>

// The optional settings of an InvoiceButtonTheme.
struct InvoiceButtonThemeParams {
    QString color{};  // caption colour in the light palette; "#676767" when empty
    qreal textsize = 12;
    int fontWeight = 400;
    std::function<void()> onclick{};  // of the arrow button
    QWidget *trailing = nullptr;      // replaces the arrow button; taken over
};

// The footer action row of the forms: caption and title on the left, a round forward
// arrow on the right.
class InvoiceButtonTheme final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceButtonTheme)
public:
    using Params = InvoiceButtonThemeParams;

    InvoiceButtonTheme(const QString &text, const QString &title, Params params = {},
                       QWidget *parent = nullptr);

    QWidget *trailing() const { return m_trailing; }

private:
    QWidget *m_trailing = nullptr;
};
