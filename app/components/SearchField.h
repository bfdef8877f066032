#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class FormTextField;
class TextEditingController;

// What a SearchField is made of, in the order its callers give it.
struct SearchFieldParams {
    QString bgcolor{};
    QString hintcolor{};  // hint and search icon
    QString hinttext{};
    QString labelcolor{};  // the box has no label: no visible effect
    qreal bottompadding = 12;
    qreal hintsize = 14;
    qreal labelsize = 14;  // no visible effect
    qreal leftpadding = 0;
    qreal bgopacity = 0.12;
    qreal rightpadding = 0;
    std::function<void()> ontap{};
    QString textcolor{};
    qreal textsize = 14;
    qreal toppadding = 12;
    std::optional<qreal> containerheight{};  // 48 when none
    std::optional<bool> editable{};          // false takes no typing
    std::function<void(const QString &)> onchange{};
    QWidget *suffix = nullptr;  // taken over
};

// The rounded, borderless search box above the list screens. The screen owns the
// text and does the filtering.
class SearchField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchField)
public:
    using Params = SearchFieldParams;

    SearchField(TextEditingController *controller, Params params, QWidget *parent = nullptr);

    FormTextField *field() const { return m_field; }
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FormTextField *m_field;
    QColor m_background;
};
