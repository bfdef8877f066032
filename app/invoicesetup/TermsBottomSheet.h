#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/async/Completion.h"

class QVBoxLayout;
class TextEditingController;
class QPushButton;

// Edits the invoice terms, one line a term, and hands the list back to its caller; it
// talks to no server.
class TermsBottomSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TermsBottomSheet)
public:
    explicit TermsBottomSheet(const QList<QString> &terms, QWidget *parent = nullptr);
    ~TermsBottomSheet() override;

    // The edited list, or none when the sheet was closed without saving.
    static void showTermsConditionBottomSheet(QWidget *context, const QList<QString> &terms,
                                              Completion<std::optional<QList<QString>>> done);

    bool _canAddMore() const;
    void _addField();
    void _removeField(int index);
    // The non-blank texts, trimmed, in field order.
    QList<QString> savedTerms() const;
    int fieldCount() const { return int(_controllers.size()); }
    TextEditingController *controllerAt(int index) const { return _controllers.value(index); }

private:
    void _save();
    void rebuildFields();
    void updateAddAction();

    QList<TextEditingController *> _controllers;
    QVBoxLayout *m_fields = nullptr;
    QPushButton *m_add = nullptr;
};
