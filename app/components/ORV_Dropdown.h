/*
 * Offers a drop-down for items of a type T on top of a base class that knows nothing but labels
 * and indexes. The template turns items into labels once, at construction, and keeps them in
 * m_items in the same order, so an index from the base finds its item. Picks travel back through
 * the function members the template fills in, which turn indexes into items for the caller. The
 * base is a plain class because Qt's meta-object compiler does not take Q_OBJECT in templates.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <concepts>
#include <functional>
#include <optional>

#include "components/WindowOverlay.h"

class QListView;
class QVariantAnimation;
class OrvRowsModel;

// The look of the closed field and its list.
struct ORVDropdownDecoration {
    QColor fillColor = Qt::white;
    QString suffixIcon = QStringLiteral("keyboard_arrow_down");  // a Material icon name
    QString openSuffixIcon = QStringLiteral("keyboard_arrow_up");
    // No outline is drawn without it; an error draws its own red one either way.
    std::optional<QColor> borderColor{};
    qreal borderRadius = 12;
    QColor hintColor{0xA7, 0xA7, 0xA7};
    qreal hintSize = 16;
    qreal headerSize = 16;
};

// The drop-down form field in text form (see ORV_Dropdown<T>): single choice closes its
// list on a pick and leaves the chosen item out of it; multiple choice ticks rows and
// shows its items joined by ", ". The list floats over the window, anchored on the field.
class OrvDropdownBase : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrvDropdownBase)
public:
    enum class Type { singleSelect, multipleSelect };
    static constexpr int kAnimationMs = 300;

    OrvDropdownBase(Type type, QStringList labels, QString hintText,
                    ORVDropdownDecoration decoration, QWidget *parent = nullptr);
    ~OrvDropdownBase() override;

    Type type() const { return m_type; }
    QString shownText() const;
    bool showsHint() const;
    std::optional<int> chosen() const { return m_chosen; }
    QList<int> chosenList() const { return m_chosenList; }
    // Runs the list validator (multiple choice); true when the choice is valid.
    bool validate();
    std::optional<QString> errorText() const { return m_error; }

    // The open list: its layer, its rows and the items it shows.
    bool isOpen() const;
    WindowOverlay *overlay() const { return m_overlay; }
    QListView *rows() const { return m_rows; }
    QList<int> shownItems() const { return m_shown; }
    QWidget *listBox() const { return m_box; }
    bool opensDownward() const { return m_downward; }
    QVariantAnimation *animation() const { return m_animation; }
    void showOverlay();
    void closeList();
    void onItemSelect(int item);

protected:
    void setSingleChoice(std::optional<int> item, bool report);
    void setMultiChoice(QList<int> items, bool report);
    // The setters call this and m_reportMulti without testing them, so a subclass has to fill both
    // before a choice is reported. The template wraps the caller's optional callbacks and does the
    // test inside.
    std::function<void(int)> m_reportSingle;
    std::function<void(const QList<int> &)> m_reportMulti;
    // May stay empty, in which case validate() accepts the list. A returned text is the error to
    // show.
    std::function<std::optional<QString>(const QList<int> &)> m_listValidator;

    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuildShown();
    void placeList();
    void applyReveal(qreal t);
    QString joined(const QList<int> &items) const;

    Type m_type;
    QStringList m_labels;
    QString m_hint;
    ORVDropdownDecoration m_look;
    // An index into m_labels, not a row of the open list.
    std::optional<int> m_chosen;
    // In the order of picking, which is also the order shown and reported.
    QList<int> m_chosenList;
    std::optional<QString> m_error;
    // Goes null by itself when the overlay is deleted, so a plain test is enough before use.
    QPointer<WindowOverlay> m_overlay;
    // This, m_rows and m_model are set by showOverlay and nulled when the overlay reports that it
    // has closed.
    QWidget *m_box = nullptr;
    QListView *m_rows = nullptr;
    OrvRowsModel *m_model = nullptr;
    // Maps a row of the list to its index in m_labels.
    QList<int> m_shown;
    bool m_downward = true;
    // The state aimed at, not the one on screen: false from the start of the closing run.
    bool m_expanded = false;
    QVariantAnimation *m_animation;
    // Height of header and rows without the margin below, kept by placeList for the check on
    // opening upward.
    int m_fullHeight = 0;
};

template <class T>
class ORV_Dropdown final : public OrvDropdownBase {
public:
    struct Params {
        QList<T> items{};
        std::optional<T> initialItem{};
        QList<T> initialItems{};
        QString hintText = QStringLiteral("Select value");
        std::function<void(const T &)> onChanged{};
        std::function<void(const QList<T> &)> onListChanged{};
        // Consulted for multiple choice only; nullopt means valid.
        std::function<std::optional<QString>(const QList<T> &)> listValidator{};
        // Without it the labels are empty strings, though the items can still be picked.
        std::function<QString(const T &)> text{};  // the item's text form
        ORVDropdownDecoration decoration{};
    };

    // Single choice.
    explicit ORV_Dropdown(Params p, QWidget *parent = nullptr)
        : ORV_Dropdown(Type::singleSelect, std::move(p), parent) {}
    // The caller gets a plain pointer; without a parent it also has to delete the field.
    static ORV_Dropdown *multiSelect(Params p, QWidget *parent = nullptr) {
        return new ORV_Dropdown(Type::multipleSelect, std::move(p), parent);
    }

    // The caller's rebuild with a new initial item: a different one, not already
    // chosen, becomes the choice after the frame (reported and validated).
    void setInitialItem(const std::optional<T> &item) {
        // Compared with the last initial item, not with the choice, so a rebuild does not undo a
        // pick. With A given first and B picked by the user, passing A again leaves B in place.
        const bool changed = !sameItem(item, m_initialItem);
        m_initialItem = item;
        const std::optional<int> at = item ? indexOf(*item) : std::nullopt;
        // An absent item, or one that is not among the items, leaves the choice as it is.
        if (changed && at && at != chosen()) {
            QPointer<ORV_Dropdown> self(this);
            QTimer::singleShot(0, this, [self, at] {
                if (self) {
                    self->setSingleChoice(at, true);
                }
            });
        }
    }
    // The same for a new initial list; an absent list is an empty one.
    void setInitialItems(const QList<T> &items) {
        // Items that are not found are skipped, so the new choice can be shorter than the given
        // list.
        QList<int> at;
        for (const T &item : items) {
            if (const auto i = indexOf(item)) {
                at << *i;
            }
        }
        // Measured against the present choice, not the previous initial list. Order counts, so {0,
        // 2} replaces {2, 0}, and an empty list clears the choice.
        if (at != chosenList()) {
            QPointer<ORV_Dropdown> self(this);
            QTimer::singleShot(0, this, [self, at] {
                if (self) {
                    self->setMultiChoice(at, true);
                }
            });
        }
    }

private:
    // Without an == for T, two present items count as different and two absent ones as the same.
    static bool sameItem(const std::optional<T> &a, const std::optional<T> &b) {
        if (a.has_value() != b.has_value()) {
            return false;
        }
        if constexpr (std::equality_comparable<T>) {
            return !a || *a == *b;
        } else {
            return !a;
        }
    }

    ORV_Dropdown(Type type, Params p, QWidget *parent)
        : OrvDropdownBase(type, labelsOf(p), p.hintText, p.decoration, parent), m_items(p.items) {
        // The index is good for m_items because labelsOf makes exactly one label per item.
        m_reportSingle = [this, f = p.onChanged](int i) {
            if (f) {
                f(m_items.at(i));
            }
        };
        m_reportMulti = [this, f = p.onListChanged](const QList<int> &list) {
            if (f) {
                f(itemsAt(list));
            }
        };
        if (p.listValidator) {
            m_listValidator = [this, f = p.listValidator](const QList<int> &list) {
                return f(itemsAt(list));
            };
        }
        // Kept so that the first setInitialItem has something to compare with.
        m_initialItem = p.initialItem;
        if (type == Type::singleSelect && p.initialItem) {
            // Not reported and not validated, so a new field calls no change callback and shows no
            // error.
            setSingleChoice(indexOf(*p.initialItem), false);
        }
        QList<int> start;
        for (const T &item : p.initialItems) {
            if (const auto i = indexOf(item)) {
                start << *i;
            }
        }
        if (type == Type::multipleSelect) {
            setMultiChoice(start, false);
        }
    }

    // Static because it runs for the base's constructor, before m_items exists.
    static QStringList labelsOf(const Params &p) {
        QStringList out;
        for (const T &item : p.items) {
            out << (p.text ? p.text(item) : QString());
        }
        return out;
    }
    // The first equal item wins: with {a, b, a}, a gives 0. For a T without == nothing is found,
    // so initial items have no effect.
    std::optional<int> indexOf(const T &item) const {
        for (int i = 0; i < m_items.size(); ++i) {
            if constexpr (std::equality_comparable<T>) {
                if (m_items.at(i) == item) {
                    return i;
                }
            }
        }
        return std::nullopt;
    }
    QList<T> itemsAt(const QList<int> &list) const {
        QList<T> out;
        for (int i : list) {
            out << m_items.at(i);
        }
        return out;
    }

    QList<T> m_items;
    std::optional<T> m_initialItem;
};
