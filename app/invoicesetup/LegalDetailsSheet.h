#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/async/Completion.h"
#include "models/LicenseTypeModel.h"

class QComboBox;
class QPushButton;
class QVBoxLayout;
class TextEditingController;

// One legal row as the invoice setup keeps it: "id", "label" and "value".
struct LegalRowMap {
    QString id;
    QString label;
    QString value;
};

// Edits the business's legal registrations and saves them itself; hands the rows back
// only once the server accepted them.
class LegalDetailsSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LegalDetailsSheet)
public:
    // A row: its licence type, or for a stored row that matches no type its stored id and
    // label (kept as they are, so a save never drops them).
    struct Row {
        std::optional<LicenseTypeDatum> license;
        std::optional<LegalRowMap> unmatched;
        TextEditingController *value = nullptr;
    };

    // typesLoaded false: the types never arrived, so nothing may be saved.
    LegalDetailsSheet(const QList<LegalRowMap> &rows, const QList<LicenseTypeDatum> &types,
                      bool typesLoaded, QWidget *parent = nullptr);
    ~LegalDetailsSheet() override;

    static void showLegalDetailsSheet(QWidget *context, const QList<LegalRowMap> &rows,
                                      const QList<LicenseTypeDatum> &types, bool typesLoaded,
                                      Completion<std::optional<QList<LegalRowMap>>> done);

    QList<LicenseTypeDatum> _availableFor(int row) const;
    bool _canAddMore() const;
    void _addRow();
    void _removeRow(int index);
    void chooseType(int row, const LicenseTypeDatum &type);
    void _save();
    const QList<Row> &rows() const { return _rows; }

private:
    void rebuild();
    void updateAddAction();
    void refuse(const QString &text);

    QList<LicenseTypeDatum> m_types;
    bool m_typesLoaded;
    QList<Row> _rows;
    QVBoxLayout *m_rowsLayout = nullptr;
    QPushButton *m_add = nullptr;
};
