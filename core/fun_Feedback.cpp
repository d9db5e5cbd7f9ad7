#include "fun_Feedback.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {
void *&Handle()
{
    static void *handle = nullptr;
    return handle;
}
using TShowForm = void (*)(void *, const char *, int);
} // namespace

bool LoadFeedbackLibrary(const QString &folder)
{
    UnloadFeedbackLibrary();
    const QString path = QDir(folder).absoluteFilePath(kFeedbackLibrary);
    // An absolute path only: the library search path is never consulted, so
    // no other folder can slip a library of this name in.
    if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path))
        return false;
    Handle() = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    return Handle() != nullptr;
}

void UnloadFeedbackLibrary()
{
    if (Handle())
        dlclose(Handle());
    Handle() = nullptr;
}

bool IsFeedbackLibraryLoaded()
{
    return Handle() != nullptr;
}

void ShowFeedbackForm(void *ownerWindow, const QString &text, int mode)
{
    if (!Handle())
        return;
    auto show = reinterpret_cast<TShowForm>(dlsym(Handle(), "ShowForm"));
    if (!show)
        return;
    show(ownerWindow, text.toUtf8().constData(), mode);
}
