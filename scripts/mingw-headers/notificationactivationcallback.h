#pragma once
// The toast activation interface of the Windows SDK, which mingw-w64 does not ship: just
// enough of it for scripts/check-windows to check ToastNotificationsWin.cpp. The real
// build on Windows uses the SDK's header.
#include <unknwn.h>

typedef struct NOTIFICATION_USER_INPUT_DATA {
    LPCWSTR Key;
    LPCWSTR Value;
} NOTIFICATION_USER_INPUT_DATA;

MIDL_INTERFACE("53E31837-6600-4A81-9395-75CFFE746F94")
INotificationActivationCallback : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE Activate(LPCWSTR appUserModelId, LPCWSTR invokedArgs,
                                               const NOTIFICATION_USER_INPUT_DATA *data,
                                               ULONG count) = 0;
};

__CRT_UUID_DECL(INotificationActivationCallback, 0x53e31837, 0x6600, 0x4a81, 0x93, 0x95, 0x75, 0xcf,
                0xfe, 0x74, 0x6f, 0x94)
