#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/async/TimerSource.h"
#include "labels/LabelDesign.h"
#include "models/LabelPrinterListModel.h"
#include "ui/ScreenKeys.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class LabelPreviewCanvas;
class LabelFieldSlot;
class MaterialIcon;

// The barcode label designer: a ready layout and a size, text, barcode, line and box
// elements placed on a live preview, sample data, print settings, printing, and the design
// saved as a named label setting of the business. The last state is kept as one working
// copy for the installation and restored when the designer opens again.
class LabelDesignerScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelDesignerScreen)
public:
    static constexpr char kWorkingCopyKey[] = "label_designer_v1";

    LabelDesignerScreen(qint64 businessId, std::optional<Setting> setting,
                        MoreLabelTargetResolver resolveTarget, QWidget *parent = nullptr);
    ~LabelDesignerScreen() override;

    // The clock of the working copy's write; null gives the event loop's own timers.
    static void setTimersForTests(TimerSource *timers);

    const qint64 businessId;
    const std::optional<Setting> setting;
    const MoreLabelTargetResolver resolveTarget;

    // The state, as the sections read and change it.
    LabelDesign _design;
    LabelSettings _settings;
    int _sel = 0;
    int _tpl = 0;
    std::optional<MoreLabelTarget> _target;
    QString _sampleCode = QStringLiteral("123456789012");
    QString _sampleName = QStringLiteral("Blue Pen");
    QString _samplePrice = QStringLiteral("\u20B9 199");
    QString _sampleExtra = QStringLiteral("MY SHOP");
    QString _bulk =
        QStringLiteral("1001|Blue Pen|\u20B910|MY SHOP\n1002|Notebook|\u20B940|MY SHOP");
    QImage _preview;  // null until the first render
    QStringList _warnings;
    QStringList _log;
    bool _busy = false;
    std::optional<QPointF> _dragOffset;
    std::optional<qint64> _settingId;
    QString _settingName;
    bool _settingIsDefault = false;
    int _rev = 0;
    bool _loaded = false;  // the working copy has been read and the first render made

    void _load();
    void _save() const;
    void _refresh();
    void _applyConfig(const Setting &setting);
    void _applySize(double width, double height);
    void _applyTemplate(int index);
    QString _sizeString() const;
    rules::Json buildSettingPayload(qint64 businessId, bool isDefault, const QString &name) const;
    void _saveSetting(bool asNew);
    void _askName(const QString &suggestion, Completion<std::optional<QString>> done);

    // The label data rows: the bulk lines, or the single sample row.
    QList<LabelData> _items() const;
    QString _elLabel(int index) const;
    void _addEl(const QString &type);

    void _ensureTarget(bool forceAsk, Completion<bool> done);
    void _print();
    void _testBorder();
    void _calibrate();
    void _addLog(const QString &line);
    // The test label: the size written in the middle of four bars along the edges.
    static QImage testBorderImage(const LabelDesign &design, int dpm);

    LabelPreviewCanvas *previewCanvas() const { return m_canvas; }

    // Rebuilds what the sections show from the state.
    void rebuild();

Q_SIGNALS:
    void rebuilt();

private:
    void buildFrame();
    QWidget *_card(const QString &title, QWidget *content, const QString &name);
    void buildPrinterCard(QVBoxLayout *column);
    void buildSaveCard(QVBoxLayout *column);
    QWidget *_layoutSection();
    QWidget *_designSection();
    QWidget *_dataSection();
    QWidget *_printSection();
    void rebuildPills();
    void syncProps();
    void finishCreate(const QString &name, const rules::Json &payloadBase);
    void runPrint(const QList<LabelData> &items, int index);
    void setElementValue(const QString &field, double value);

    TimerSource &timers();
    TimerSource::Handle m_saveTimer = 0;
    std::unique_ptr<TimerSource> m_ownTimers;
    TimerSource *m_timersUsed = nullptr;

    MaterialIcon *m_printerIcon = nullptr;
    QLabel *m_targetName = nullptr;
    QPushButton *m_selectPrinter = nullptr;
    QWidget *m_printerCard = nullptr;
    QLabel *m_saveTitle = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_saveAsNewButton = nullptr;
    QComboBox *m_template = nullptr;
    QComboBox *m_preset = nullptr;
    LabelFieldSlot *m_width = nullptr;
    LabelFieldSlot *m_height = nullptr;
    LabelPreviewCanvas *m_canvas = nullptr;
    QLabel *m_warningsLabel = nullptr;
    QLabel *m_noElements = nullptr;
    QWidget *m_pills = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_forward = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_delete = nullptr;
    QWidget *m_props = nullptr;
    LabelFieldSlot *m_elText = nullptr;
    QWidget *m_barcodeRow = nullptr;
    QComboBox *m_barcodeType = nullptr;
    LabelFieldSlot *m_bars = nullptr;
    QCheckBox *m_showText = nullptr;
    QWidget *m_textRow = nullptr;
    LabelFieldSlot *m_size = nullptr;
    QComboBox *m_align = nullptr;
    QCheckBox *m_bold = nullptr;
    LabelFieldSlot *m_x = nullptr;
    LabelFieldSlot *m_y = nullptr;
    LabelFieldSlot *m_w = nullptr;
    LabelFieldSlot *m_h = nullptr;
    QLineEdit *m_code = nullptr;
    LabelFieldSlot *m_copies = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_extra = nullptr;
    QPlainTextEdit *m_bulkEdit = nullptr;
    QComboBox *m_lang = nullptr;
    QComboBox *m_dpi = nullptr;
    LabelFieldSlot *m_gap = nullptr;
    LabelFieldSlot *m_dark = nullptr;
    QCheckBox *m_invert = nullptr;
    QPushButton *m_printButton = nullptr;
    QLabel *m_logBox = nullptr;
    bool m_syncing = false;
};

// "Setting name": one field filled with the proposal; "Save" closes with its text,
// "Cancel" with none.
class _NameDialog final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(_NameDialog)
public:
    explicit _NameDialog(const QString &suggestion, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }

private:
    QLineEdit *m_field = nullptr;
};
