// HostSession: folders, the JVM, the app and its surface, and the teardown.
#include "session/HostSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "cli/Options.h"
#include "engine/Application.h"
#include "engine/AssetArchive.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/UserDefault.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "jvm/JvmHost.h"
#include "session/AppFactory.h"

namespace desktop {

std::string absoluteToCurrentFolder(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

HostSession::HostSession() = default;

HostSession::~HostSession() {
    if (launched_) end();
    if (!temporary_.empty() && !keepTemporary_) {
        std::error_code ec;
        std::filesystem::remove_all(temporary_, ec);
    }
}

namespace {

// Where temporary folders go: $TMPDIR when it names a folder, else /tmp.
std::string temporaryRoot() {
    const char* dir = std::getenv("TMPDIR");
    std::string root = (dir && dir[0] == '/') ? dir : "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

// Whether the file opens for appending, as the Java side will open it;
// false with the reason. A file made to find out is removed again: nothing
// is left behind by a start that fails later.
bool canAppendTo(const std::string& path, std::string& why) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (made) ::unlink(path.c_str());
    return true;
}

}  // namespace

bool HostSession::setUpFolders(const Options& o, const std::string& temporaryPrefix, std::string& error) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string assets = o.assets.empty() ? "" : absoluteToCurrentFolder(o.assets);
    // A folder, or an app's archive with the pack under assets/; either
    // taken only once every option is known to work.
    std::shared_ptr<engine::AssetArchive> archive;
    if (!assets.empty()) {
        struct stat st;
        const bool exists = ::stat(assets.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            error = "the assets path " + o.assets + " is neither a folder nor an archive";
            return false;
        }
        if (exists && S_ISREG(st.st_mode)) {
            std::string why;
            archive = engine::AssetArchive::open(assets, why);
            if (!archive) {
                error = "the assets archive " + why;
                return false;
            }
        } else if (!files->isDirectoryExist(assets)) {
            error = "the assets folder " + o.assets + " does not exist";
            return false;
        }
        // The app would run with nothing to show, its configuration read
        // (and missed) once a value.
        const bool pack = archive ? archive->lookUp("kiv") == engine::AssetSource::Kind::DIRECTORY
                                  : files->isDirectoryExist(assets + "/kiv");
        if (!pack) {
            error = archive
                        ? "the assets archive " + o.assets + " is not a pack: it has no assets/kiv/ folder"
                        : "the assets folder " + o.assets + " is not a pack: it has no kiv/ folder";
            return false;
        }
    }
    // The Java side would fail to write it at every call.
    std::string why;
    if (!o.javaLog.empty() && !canAppendTo(absoluteToCurrentFolder(o.javaLog), why)) {
        error = "--java-log: cannot open " + o.javaLog + ": " + why;
        return false;
    }
    if (archive) {
        files->setAssetSource(archive);
    } else if (!assets.empty()) {
        files->setAssetRoot(assets);
    }
    std::string writable = o.writable;
    if (writable.empty()) {
        if (temporaryPrefix.empty()) return defaultWritableFolder(error);
        std::string pattern = temporaryRoot() + "/" + temporaryPrefix + "-XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            error = "no temporary writable folder can be made in " + temporaryRoot() + ": " +
                    std::strerror(errno);
            return false;
        }
        writable = temporary_ = pattern;
    } else if (!files->createDirectory(writable)) {
        error = "the writable folder " + writable + " cannot be created";
        return false;
    }
    files->setWritablePath(absoluteToCurrentFolder(writable));
    // The settings store reloads from the new folder.
    engine::UserDefault::destroyInstance();
    return true;
}

bool HostSession::defaultWritableFolder(std::string& error) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = files->getWritablePath();
    if (folder.empty()) {
        error = "no folder for the app's data (no home folder); pass --writable DIR";
        return false;
    }
    // As on a phone whose storage is full: the app goes on, its settings and
    // debug logs in memory. The engine's line gave the reason.
    if (!files->isDirectoryExist(folder))
        engine::log(
            "HUB: the writable folder %s cannot be made; the app keeps its data in memory "
            "(--writable DIR names another)",
            folder.c_str());
    return true;
}

namespace {
// The class path of the last start, for its error; whether that start runs
// in the background, its outcome still for launch() to check.
std::string g_javaClassPath;
bool g_javaInBackground = false;

// Ends a launch from inside the surface callback when the JVM did not start:
// Application::run would report a failed surface, and the app must not
// launch without its Java side.
struct JavaDidNotStart {};

std::map<std::string, std::string> javaProperties(const Options& o) {
    std::map<std::string, std::string> props;
    for (const auto& p : o.javaProps) props[p.first] = p.second;
    if (!o.javaLog.empty()) props["callLog"] = absoluteToCurrentFolder(o.javaLog);
    return props;
}

std::string classPathOf(const Options& o) {
    return o.javaClasspath.empty() ? JvmHost::defaultClassPath() : o.javaClasspath;
}

std::string javaError() { return "the Java side cannot be started (class path " + g_javaClassPath + ")"; }
}  // namespace

bool HostSession::startJava(const Options& o, std::string& error) {
    g_javaClassPath = classPathOf(o);
    g_javaInBackground = false;
    if (!JvmHost::start(g_javaClassPath, javaProperties(o))) {
        error = javaError();
        return false;
    }
    return true;
}

void HostSession::startJavaInBackground(const Options& o) {
    g_javaClassPath = classPathOf(o);
    g_javaInBackground = true;
    JvmHost::startInBackground(g_javaClassPath, javaProperties(o));
}

bool HostSession::javaStarted(std::string& error) {
    if (!g_javaInBackground || JvmHost::waitForStart()) return true;
    error = javaError();
    return false;
}

bool HostSession::launch(const Launch& how, std::string& error) {
    if (launched_) end();
    launched_ = true;
    window_ = how.surface == SurfaceKind::WINDOW;
    engine::Director* d = engine::Director::getInstance();
    d->setOpenGLView(engine::GLView::create("hub", how.window));
    if (window_ && how.realClock) {
        d->setClock(std::make_unique<engine::RealClock>());
    } else {
        d->setClock(std::make_unique<engine::VirtualClock>(FrameDriver::kFrameSeconds));
    }
    const int width = static_cast<int>(how.window.width), height = static_cast<int>(how.window.height);
    app_ = createApplication();
    // The surface is made while the JVM may still be starting; the app's
    // first Java call comes after this callback.
    const auto needJava = [&error] {
        if (!javaStarted(error)) throw JavaDidNotStart();
    };
    const auto makeSurface = [&](const engine::GLContextAttrs& attrs) {
        if (how.surface == SurfaceKind::NONE) {
            surface_ = engine::createNullSurface(width, height);
            if (!surface_) return false;
        } else {
            if (window_) {
                // Nothing is shown before the Java side is known to run.
                needJava();
                surface_ = engine::createWindowSurface("Story hub", width, height, attrs);
                if (!surface_) {
                    engine::log("HUB: no window; rendering off-screen instead");
                    window_ = false;
                    d->setClock(std::make_unique<engine::VirtualClock>(FrameDriver::kFrameSeconds));
                }
            }
            if (!surface_) surface_ = engine::createOffscreenSurface(width, height, attrs);
            if (!surface_) return false;
            renderer_ = std::make_unique<engine::GLRenderer>();
            renderer_->setViewportSize(surface_->getWidth(), surface_->getHeight());
            d->setRenderer(renderer_.get());
        }
        driver_.attach(surface_.get(), renderer_.get());
        return true;
    };
    int status = 1;
    try {
        status = app_->run([&](const engine::GLContextAttrs& attrs) {
            // The catalogue is read meanwhile (a large one takes as long as
            // the surface); joined before anything else touches it.
            struct Beside {
                std::thread thread;
                ~Beside() {
                    if (thread.joinable()) thread.join();
                }
            } beside;
            try {
                beside.thread = std::thread(prepareLaunch);
            } catch (const std::exception&) {
                // No thread: the app reads it on this one.
            }
            const bool made = makeSurface(attrs);
            if (beside.thread.joinable()) beside.thread.join();
            needJava();
            return made;
        });
    } catch (const JavaDidNotStart&) {
        return false;
    }
    if (status != 0) {
        error = "start-up failed";
        return false;
    }
    return true;
}

void HostSession::end() {
    engine::Director* d = engine::Director::getInstance();
    if (renderer_) d->setRenderer(nullptr);
    engine::Director::reset();
    // Joins the HTTP worker: no completion of this app reaches the next one.
    engine::HttpClient::destroyInstance();
    engine::PoolManager::drain();
    // Its GL objects are freed in their context; in the background they
    // went with it.
    if (renderer_ && surface_ && !surface_->makeCurrent()) renderer_->dropGLObjects();
    renderer_.reset();
    surface_.reset();
    app_.reset();
    driver_.attach(nullptr, nullptr);
    launched_ = false;
    window_ = false;
}

}  // namespace desktop
