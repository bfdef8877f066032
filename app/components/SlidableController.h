#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class QVariantAnimation;

// Which pane of a swipeable row is revealed.
enum class ActionPaneType { end, none, start };
enum class GestureDirection { opening, closing };

// How a drag over a row ended, handed to its pane.
struct SlidableEndGesture {
    enum class Kind { Opening, Directional, Closing };
    Kind kind = Kind::Closing;
    GestureDirection direction = GestureDirection::opening;
};

class SlidableController;

// What a shown pane lends its row's controller: the limits of its ratio.
class SlidableActionPaneConfigurator {
public:
    virtual ~SlidableActionPaneConfigurator() = default;
    virtual qreal normalizeRatio(qreal ratio) const = 0;
    virtual qreal extentRatio() const = 0;
    virtual void handleEndGestureChanged() = 0;
};

// The open state of one swipeable row: how far its content has moved (`animation`,
// without sign), to which side (`direction`) and which pane that reveals. Owned by
// the row.
class SlidableController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlidableController)
public:
    explicit SlidableController(QObject *parent = nullptr);
    ~SlidableController() override;

    // The open amount, 0 to 1. Tests may pause and seek it.
    QVariantAnimation *animation() const { return m_animation; }
    qreal animationValue() const { return m_value; }
    int direction() const { return m_direction; }
    ActionPaneType actionPaneType() const { return m_paneType; }
    bool closing() const { return m_closing; }
    qreal ratio() const { return m_value * m_direction; }
    // Refused while closing, or towards a side without an enabled pane; a pane that
    // is attached limits it first.
    void setRatio(qreal ratio);

    void openTo(qreal ratio);
    void openCurrentActionPane();
    void close();

    bool enableStartActionPane = true;
    bool enableEndActionPane = true;
    qreal startActionPaneExtentRatio = 0;
    qreal endActionPaneExtentRatio = 0;
    bool isLeftToRight = true;
    SlidableActionPaneConfigurator *actionPaneConfigurator = nullptr;

    std::optional<SlidableEndGesture> endGesture() const { return m_endGesture; }
    // A drag's end; a shown pane decides whether it opens or closes the row.
    void setEndGesture(std::optional<SlidableEndGesture> gesture);

    static constexpr int kMoveMs = 200;

Q_SIGNALS:
    void moved();  // the open amount changed
    void actionPaneTypeChanged(ActionPaneType type);

private:
    bool acceptRatio(qreal ratio) const;
    void setDirection(int direction);
    void setValue(qreal value);
    void runTo(qreal value, bool closingRun);

    QVariantAnimation *m_animation;
    qreal m_value = 0;
    int m_direction = 0;
    ActionPaneType m_paneType = ActionPaneType::none;
    bool m_closing = false;
    std::optional<SlidableEndGesture> m_endGesture;
};
