#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "catalogue/itemlist/rules/ItemListRules.h"
#include "models/MyBusinessModel.h"

// The page that hosts the product form, for a new product or a stock row to edit. It
// reads only the business and the product; the rest is carried for its creators.
class PeekBottomSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PeekBottomSheet)
public:
    PeekBottomSheet(std::optional<MybusinessDatum> business, itemlist::StockType stockMode,
                    std::function<void()> onSaved, bool flag, StockRow product,
                    QWidget *parent = nullptr);

    QWidget *form() const { return m_form; }
    const StockRow &product() const { return m_product; }

private:
    std::optional<MybusinessDatum> m_business;
    StockRow m_product;
    QWidget *m_form;
};

// The confirmation before a product is deleted; the back key leaves it open.
class chatbackupalert final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(chatbackupalert)
public:
    explicit chatbackupalert(std::function<void(QWidget *sheet)> action, QWidget *parent = nullptr);
};
