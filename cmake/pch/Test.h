// Added to a test folder's precompiled header: Qt Test, after the folder's family header.
#pragma once

#include <QSignalSpy>
#include <QTest>
