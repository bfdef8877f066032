#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/MyBusinessModel.h"
#include "models/StockListModel.h"

class AddBusinesProvider;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The stepper square of a sticker card: 26 × 26 with a 16-point icon.
class _StepperButton final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(_StepperButton)
public:
    _StepperButton(const QString &icon, const QColor &background, const QColor &iconColor,
                   bool outlined, std::function<void()> action, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_action;
    QColor m_background;
    bool m_outlined;
};

// A full-width box with a faint primary fill, outlined in dashes.
class DottedBorderContainer final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DottedBorderContainer)
public:
    explicit DottedBorderContainer(QWidget *content, std::function<void()> onTap,
                                   QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
};

// One chosen product: picture, name, price and code, the close cross and the count
// stepper. The count field is the business state's text for the product.
class BarcodeCard final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarcodeCard)
public:
    struct Actions {
        std::function<void()> remove;
        std::function<void()> decrease;
        std::function<void()> increase;
        std::function<void(const QString &)> typed;
        std::function<void()> finished;
    };

    BarcodeCard(const QString &name, const QString &price, const QString &code,
                const QString &thumbnail, const QString &count, Actions actions,
                QWidget *parent = nullptr);

    // What the state changed: the code and the count text (left alone while it reads so).
    void refresh(const QString &code, const QString &count);
    QLineEdit *countField() const { return m_count; }

protected:
    // Enter in the count ends its typing; it does not run the page's action.
    void keyPressEvent(QKeyEvent *event) override;

private:
    Actions m_actions;
    QLabel *m_code = nullptr;
    QLineEdit *m_count = nullptr;
};

// The first step of barcode stickers: the products ticked in the item list with their
// sticker counts; "View barcode" gives each product without a barcode its code on the
// server, then opens the preview.
class GenerateBarcode final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GenerateBarcode)
public:
    explicit GenerateBarcode(std::optional<MybusinessDatum> business, QWidget *parent = nullptr);

    const std::optional<MybusinessDatum> business;

    bool busy() const { return m_busy; }
    // The ticked rows of the full stock list, in its order.
    QList<StockRow> selectedProducts() const;
    QString shopId() const;
    BarcodeCard *cardFor(qint64 stockId) const { return m_cards.value(stockId); }

    void _onGenerateAndPreview();
    void _navigateToPreview(const QHash<qint64, int> &counts);
    void _onAddAnotherProduct();

Q_SIGNALS:
    void rebuilt();
    // After a run of saves, with whether every save went through.
    void generated(bool allSaved);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void computeCodes();
    void onStateChanged();
    void rebuild();
    void saveNext(QList<StockRow> toSave, QHash<qint64, QString> codes, QHash<qint64, int> counts,
                  bool failed);

    AddBusinesProvider &m_state;
    bool m_busy = false;
    bool m_quiet = false;  // while this screen itself writes the state
    QList<qint64> m_shownIds;
    QHash<qint64, QPointer<BarcodeCard>> m_cards;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_listBody = nullptr;
    QLabel *m_totalProducts = nullptr;
    QLabel *m_totalStickers = nullptr;
    QWidget *m_summary = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_actionRow = nullptr;
    QWidget *m_spinner = nullptr;
};
