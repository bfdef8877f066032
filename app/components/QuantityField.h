#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The quantity of one bill line: "−", the quantity, "+" and, where the line has units, its
// unit chip. Every line that counts units uses it (the sale and purchase carts and their
// batch lines, the return lines, the item list's typed quantity), so they type, step and
// read a quantity by the same rules (core/text/QuantityEntry). It keeps no quantity of its
// own: the line hands it the text on each redraw and answers its signals.
class QuantityField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuantityField)

public:
    // How the quantity between the steps is entered.
    enum class Entry {
        Typed,   // digits typed into the field
        Picked,  // counted by what is chosen elsewhere (serial numbers): a tap asks for it
        Shown,   // stepped only: the quantity is a text
    };
    // The object names of the parts; an empty unit name means the line has no unit chip.
    struct Names {
        QString minus{};
        QString quantity{};
        QString plus{};
        QString unit{};
    };
    struct Look {
        int step = 20;           // the side of a step button
        QSize field{50, 30};     // the typed or picked field; an empty size fills the width
        int textWidth = 26;      // the least width of a shown quantity
        int textPixelSize = 13;  // of a shown quantity
        bool steps = true;       // false: the field alone, without step buttons
    };

    QuantityField(Entry entry, Names names, Look look, QWidget *parent = nullptr);

    Entry entry() const { return m_entry; }
    // A typed field becomes picked or typed again (the line's tracking); a shown one stays.
    void setPicked(bool picked);

    // The quantity text; a focused field keeps its cursor.
    void setQuantityText(const QString &text);
    QString quantityText() const;

    // The unit chip's text, with a down arrow when a unit can be chosen.
    void setUnit(const QString &text, bool choosable);
    void setUnitVisible(bool visible);

    QLineEdit *field() const { return m_field; }
    QLabel *shownText() const { return m_text; }
    QPushButton *unitChip() const { return m_unit; }

signals:
    void stepped(int by);  // -1 or +1
    void typed(qint64 quantity);
    void submitted(std::optional<qint64> quantity);
    void pickRequested();
    void unitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSubmitted();

    Entry m_entry;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_unit = nullptr;
};
