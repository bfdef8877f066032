// Precompiled for the screens, after Core.h: the Qt Gui and Widgets headers they read.
#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
