#pragma once

#include <QString>

// The context a screen was opened from.
enum class PageName {
    chat,              // media pages opened for picking
    BusinessAdd,       // business registration: two panel pages close after a save
    BusinessEdit,      // editing the business: one panel page closes after a save
    BusinessCategory,  // editing its categories: one panel page closes after a save
};

// "PageName." and the value's name.
QString toString(PageName name);
