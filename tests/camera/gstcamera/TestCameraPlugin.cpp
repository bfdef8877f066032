// A GStreamer plugin for the camera tests: a device provider that lists one camera, "Test
// camera", whose picture is GStreamer's moving test pattern at 640 x 480. Qt Multimedia's
// GStreamer backend lists it like a webcam once GST_PLUGIN_PATH reaches this folder.
#include <gst/gst.h>

// Registers two GObject types with GStreamer. Loading the plugin runs pluginInit, which announces
// the provider type; a listing then calls the provider's probe, which builds one device object
// holding name, caps and properties. When an application opens that device, its create_element
// hook makes the actual source element. The two class_init functions connect these hooks, so the
// free functions above them are reached only through the class tables.
G_BEGIN_DECLS

#define TANDIRO_TYPE_TEST_CAMERA (tandiro_test_camera_get_type())
G_DECLARE_FINAL_TYPE(TandiroTestCamera, tandiro_test_camera, TANDIRO, TEST_CAMERA, GstDevice)

#define TANDIRO_TYPE_TEST_CAMERA_PROVIDER (tandiro_test_camera_provider_get_type())
G_DECLARE_FINAL_TYPE(TandiroTestCameraProvider, tandiro_test_camera_provider, TANDIRO,
                     TEST_CAMERA_PROVIDER, GstDeviceProvider)

G_END_DECLS

struct _TandiroTestCamera {
    GstDevice parent;
};

struct _TandiroTestCameraProvider {
    GstDeviceProvider parent;
};

G_DEFINE_TYPE(TandiroTestCamera, tandiro_test_camera, GST_TYPE_DEVICE)
G_DEFINE_TYPE(TandiroTestCameraProvider, tandiro_test_camera_provider, GST_TYPE_DEVICE_PROVIDER)

namespace {

// What the device announces, not what it enforces: createElement sets no caps on the source, so
// the size and rate are settled when the pipeline links it.
constexpr const char *kCaps =
    "video/x-raw, format=(string)I420, width=(int)640, height=(int)480, "
    "framerate=(fraction)30/1";

// Returns null when the videotestsrc element is not installed, which is why the properties are set
// only after the check.
GstElement *createElement(GstDevice *, const gchar *name) {
    GstElement *source = gst_element_factory_make("videotestsrc", name);
    if (source != nullptr) {
        // Frames at the camera's own pace, as a real one delivers them.
        g_object_set(source, "is-live", TRUE, "pattern", 0, nullptr);
    }
    return source;
}

// Builds a new device on each call and returns a list of one; the caller takes over both the list
// and the reference in it.
GList *probe(GstDeviceProvider *) {
    GstCaps *caps = gst_caps_from_string(kCaps);
    GstStructure *properties = gst_structure_new("tandiro-test-camera", "device.path",
                                                 G_TYPE_STRING, "tandiro-test-camera", nullptr);
    auto *device = static_cast<GstDevice *>(
        g_object_new(TANDIRO_TYPE_TEST_CAMERA, "display-name", "Test camera", "caps", caps,
                     "device-class", "Video/Source", "properties", properties, nullptr));
    // The device keeps its own hold on the caps and its own copy of the structure, so the local
    // ones are given up here.
    gst_caps_unref(caps);
    gst_structure_free(properties);
    // A new GstObject starts with a floating reference. Sinking it makes it a full one, which the
    // list then carries.
    return g_list_append(nullptr, gst_object_ref_sink(device));
}

gboolean pluginInit(GstPlugin *plugin) {
    return gst_device_provider_register(plugin, "tandirotestcameraprovider", GST_RANK_PRIMARY,
                                        TANDIRO_TYPE_TEST_CAMERA_PROVIDER);
}

}  // namespace

static void tandiro_test_camera_class_init(TandiroTestCameraClass *klass) {
    GST_DEVICE_CLASS(klass)->create_element = createElement;
}

static void tandiro_test_camera_init(TandiroTestCamera *) {}

static void tandiro_test_camera_provider_class_init(TandiroTestCameraProviderClass *klass) {
    GstDeviceProviderClass *provider = GST_DEVICE_PROVIDER_CLASS(klass);
    // Only probe is filled in: the camera is found by asking, with no start or stop to watch for
    // changes.
    provider->probe = probe;
    gst_device_provider_class_set_static_metadata(provider, "Tandiro test camera", "Video/Source",
                                                  "One camera: the test pattern", "Tandiro");
}

static void tandiro_test_camera_provider_init(TandiroTestCameraProvider *) {}

// GST_PLUGIN_DEFINE expands PACKAGE, so it has to be defined before that macro.
#define PACKAGE "tandiro"
// GStreamer works out the descriptor's symbol from the library's file name, so the name given here
// and the built file, libgsttandirotestcamera.so, must change together.
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, tandirotestcamera,
                  "A camera showing the test pattern", pluginInit, "1.0", "LGPL", "tandiro",
                  "https://localhost/")
