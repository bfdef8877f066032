// Windows: taps on toasts reach us through a COM activator registered under the
// application's user model id, as Windows asks of desktop applications without a package.

// windows.h first: the other headers use its types. The blank line keeps it first.
#include <windows.h>

#include <notificationactivationcallback.h>
#include <shobjidl.h>

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QPointer>

#include <string>

#include "runner/plugins/local_notifications/NotificationBackend.h"

namespace runner {

namespace {

using TapSink = std::function<void(const std::optional<QString> &)>;

// The COM object called when a toast is activated. It counts its own references and deletes itself
// at zero, so it must be created with new and given up through Release().
class ActivationCallback final : public INotificationActivationCallback {
public:
    explicit ActivationCallback(TapSink sink) : m_sink(std::move(sink)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override {
        if (!object) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == __uuidof(INotificationActivationCallback)) {
            *object = static_cast<INotificationActivationCallback *>(this);
            // The pointer handed out carries a reference of its own, which the caller must
            // release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because m_refs is gone once the object has deleted itself.
        const ULONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) {
            delete this;
        }
        return refs;
    }

    // invokedArgs is the toast's launch argument: the payload it was raised with.
    HRESULT STDMETHODCALLTYPE Activate(LPCWSTR, LPCWSTR invokedArgs,
                                       const NOTIFICATION_USER_INPUT_DATA *, ULONG) override {
        std::optional<QString> payload;
        // Null and empty arguments both mean no payload, so a toast raised with an empty payload
        // is reported as having none.
        if (invokedArgs && *invokedArgs) {
            payload = QString::fromWCharArray(invokedArgs);
        }
        // COM may release this object before the queued call runs, so the lambda takes copies of
        // the sink and the payload and not this.
        TapSink sink = m_sink;
        // COM may call on another thread. Queueing on qApp runs the sink on the application's
        // thread, after Activate() has returned.
        QMetaObject::invokeMethod(
            qApp, [sink, payload]() { sink(payload); }, Qt::QueuedConnection);
        return S_OK;
    }

private:
    LONG m_refs = 1;
    TapSink m_sink;
};

// Gives COM the one existing callback instead of creating new objects, and holds a reference to it
// for as long as the factory lives.
class CallbackFactory final : public IClassFactory {
public:
    explicit CallbackFactory(ActivationCallback *callback) : m_callback(callback) {
        m_callback->AddRef();
    }
    ~CallbackFactory() { m_callback->Release(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override {
        if (!object) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) {
            delete this;
        }
        return refs;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **object) override {
        if (outer) {
            return CLASS_E_NOAGGREGATION;
        }
        // QueryInterface adds the caller's reference, or fails when the callback lacks the
        // requested interface.
        return m_callback->QueryInterface(riid, object);
    }
    // Locks are accepted but not counted, so they do not keep the process running.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    LONG m_refs = 1;
    ActivationCallback *m_callback;
};

// Writes one string value for the current user, creating the key if needed. An empty name sets the
// key's default value. The size is in bytes and includes the closing zero: seven characters give
// (7 + 1) * 2 = 16.
bool setValue(const QString &key, const QString &name, const QString &value) {
    const std::wstring k = key.toStdWString();
    const std::wstring n = name.toStdWString();
    const std::wstring v = value.toStdWString();
    return RegSetKeyValueW(HKEY_CURRENT_USER, k.c_str(), name.isEmpty() ? nullptr : n.c_str(),
                           REG_SZ, v.c_str(),
                           DWORD((v.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// The unsigned cast keeps a failure code from printing as negative, and the padding gives eight
// digits: E_FAIL reads "0x80004005".
QString hresultText(HRESULT hr) {
    return QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// Registers the application and its activator with Windows and reports taps; show() raises
// nothing. The QObject base is what lets a QPointer notice that the backend has gone.
class ToastNotifications final : public QObject, public NotificationBackend {
public:
    ToastNotifications() = default;
    ~ToastNotifications() override {
        // Revoking makes COM let go of the factory, which in turn releases the callback. A tap
        // already queued is stopped by the QPointer check in the sink.
        if (m_cookie) {
            CoRevokeClassObject(m_cookie);
        }
    }

    // The steps run from the GUID check through the application id and the registry to the class
    // object. The first failure ends them, and done is called once, before this method returns.
    void initialize(const Registration &registration, Done done) override {
        const std::wstring guid = registration.guid.toStdWString();
        CLSID clsid{};
        // Checked before the registry is touched, so a GUID that fails here leaves no keys behind.
        if (FAILED(CLSIDFromString(guid.c_str(), &clsid))) {
            done(false, QStringLiteral("The notification GUID is not valid"));
            return;
        }
        const std::wstring aumid = registration.appUserModelId.toStdWString();
        HRESULT hr = SetCurrentProcessExplicitAppUserModelID(aumid.c_str());
        if (FAILED(hr)) {
            done(false, QStringLiteral("The application id was refused (%1)").arg(hresultText(hr)));
            return;
        }
        // Windows finds the activator through the id, and starts us through the class
        // when a toast is tapped while Tandiro is not running.
        const QString exe = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        const QString idKey =
            QStringLiteral("Software\\Classes\\AppUserModelId\\") + registration.appUserModelId;
        // The writes stop at the first failure, and values already written stay. The empty name
        // sets the default value of LocalServer32, the command Windows runs; the quotes keep a
        // path with spaces in one piece.
        const bool registered =
            setValue(idKey, QStringLiteral("DisplayName"), registration.appName) &&
            setValue(idKey, QStringLiteral("CustomActivator"), registration.guid) &&
            setValue(QStringLiteral("Software\\Classes\\CLSID\\") + registration.guid +
                         QStringLiteral("\\LocalServer32"),
                     {}, QLatin1Char('"') + exe + QLatin1Char('"'));
        if (!registered) {
            done(false,
                 QStringLiteral("The application could not be registered for notifications"));
            return;
        }
        // A later initialize() writes the registry again but keeps the class object registered the
        // first time.
        if (!m_cookie) {
            QPointer<ToastNotifications> self(this);
            auto *callback = new ActivationCallback([self](const std::optional<QString> &payload) {
                if (self) {
                    self->tapped(payload);
                }
            });
            auto *factory = new CallbackFactory(callback);
            // The callback starts with one reference and the factory adds a second; this drops
            // ours, so the factory alone keeps it alive.
            callback->Release();
            hr = CoRegisterClassObject(clsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                       &m_cookie);
            // After a successful registration COM holds its own reference. After a failed one this
            // is the last, and the factory goes and takes the callback with it.
            factory->Release();
            if (FAILED(hr)) {
                // Zero means nothing is registered: the destructor then revokes nothing, and
                // another initialize() may try again.
                m_cookie = 0;
                done(false, QStringLiteral("The activator was refused (%1)").arg(hresultText(hr)));
                return;
            }
        }
        done(true, {});
    }

    void show(const QString &, const QString &, const std::optional<QString> &,
              Shown done) override {
        // The missing id is what makes the plugin answer "show" with an error.
        done(std::nullopt, QStringLiteral("Tandiro raises no toasts of its own on Windows"));
    }

private:
    DWORD m_cookie = 0;
};

}  // namespace

std::unique_ptr<NotificationBackend> NotificationBackend::create() {
    return std::make_unique<ToastNotifications>();
}

}  // namespace runner
