#pragma once

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/base/PageName.h"
#include "core/base/PageType.h"
#include "models/MyBusinessModel.h"
#include "models/SubChildCategoryModal.h"

class AllDropdownTrigger;
class AppDatePickerDialog;
class CustomToggleSwitch;
struct CustomToggleSwitchParams;
class FormTextField;
class InvoiceButtonTheme;
class QStackedLayout;
class QVBoxLayout;
class TextEditingController;
class QLabel;

// The allowed range and the starting date of one of the form's date pickers.
struct RegistrationDateBounds {
    QDate first;
    QDate initial;
    QDate last;
};

// One form for registering a new business (no business given) or editing the current
// one. Most values live in the business state, which outlives the form; the form keeps
// its text fields in step with them and holds the chosen categories and the two dates.
class InvoiceRegistrer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceRegistrer)
public:
    InvoiceRegistrer(PageType pageType, std::optional<MybusinessDatum> business, PageName pageName,
                     QWidget *parent = nullptr);

    // The panel page name of the form editing the current business.
    static QString editPageName() { return QStringLiteral("InvoiceRegistrer"); }

    // Registration date: from 1 Jan 2000 to the book start date (1 Jan 2100 without one);
    // book start date: from the registration date (1 Jan 2000 without one) to 1 Jan 2100.
    // The initial date (today when none is set) is kept inside the range.
    static RegistrationDateBounds registrationBounds(std::optional<QDate> registration,
                                                     std::optional<QDate> bookStart, QDate today);
    static RegistrationDateBounds bookStartBounds(std::optional<QDate> registration,
                                                  std::optional<QDate> bookStart, QDate today);

    PageType pageType() const { return m_pageType; }
    PageName pageName() const { return m_pageName; }
    bool isEdit() const { return m_business.has_value(); }
    bool filled() const { return m_filled; }
    const QList<SubChild_CategoryModalDatum> &chosenCategories() const { return m_chosen; }
    void setChosenCategories(const QList<SubChild_CategoryModalDatum> &categories);
    std::optional<QDate> registrationDate() const { return m_registrationDate; }
    std::optional<QDate> bookStartDate() const { return m_bookStartDate; }
    void setRegistrationDate(std::optional<QDate> date);
    void setBookStartDate(std::optional<QDate> date);
    // The stored logo's path below the image base; empty once removed or without one.
    QString _serverLogo() const;

    // The save bar's arrow.
    void save();
    // The date pickers; they answer the open dialog (null when none could open).
    AppDatePickerDialog *_pickFrom();
    AppDatePickerDialog *_pickTo();
    // The edit button on the logo: the picker sheet with its remove action.
    void openLogoPicker();
    // What the picker sheet hands back: a picture file, or nothing for remove.
    void onLogoPicked(const std::optional<QString> &file);
    // A tap on the logo: the picture viewer on the picked file or the stored logo.
    void openLogoView();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fill();
    void fillForEdit(const MybusinessDatum &business);
    void followState();
    void rebuildLogo();
    void rebuildCategories();
    void refreshDates();
    void pushToState();
    QWidget *buildForm();
    CustomToggleSwitchParams gstSwitchParams();

    PageType m_pageType;
    std::optional<MybusinessDatum> m_business;
    PageName m_pageName;
    QList<SubChild_CategoryModalDatum> m_chosen;
    std::optional<QDate> m_registrationDate;
    std::optional<QDate> m_bookStartDate;
    bool m_filled = false;

    QStackedLayout *m_pages = nullptr;
    TextEditingController *m_gstNo, *m_owner, *m_shopName, *m_address, *m_email, *m_mobile;
    QList<FormTextField *> m_fields;
    QWidget *m_gstField = nullptr;
    CustomToggleSwitch *m_gstSwitch = nullptr;
    QWidget *m_logoHolder = nullptr;
    QWidget *m_logo = nullptr;
    QString m_logoKey;
    QVBoxLayout *m_categoryHolder = nullptr;
    AllDropdownTrigger *m_categories = nullptr;
    QLabel *m_regDateText = nullptr;
    QLabel *m_bookDateText = nullptr;
    InvoiceButtonTheme *m_saveBar = nullptr;
    InvoiceButtonTheme *m_savingBar = nullptr;
};
